// Runs the Windows program under Wine with file names in and outside the
// system's ANSI code page, in a Japanese and a non-Japanese locale, and
// compares its redirected output with the Linux program's.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

using testing::ProgramRun;
using testing::runProgram;
using testing::TempFolder;

const std::string Source = "JMPB\nMOVA0001\nOUTB\nJMP0001\n";

// Wine takes its ANSI code page from the locale it starts in: 1252 for
// C.UTF-8, 932 for ja_JP.UTF-8.
class WineLocale {
 public:
  explicit WineLocale(const char* locale) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANGUAGE"}) {
      unsetenv(name);
    }
    setenv("LANG", locale, 1);
  }
  ~WineLocale() { unsetenv("LANG"); }
  WineLocale(const WineLocale&) = delete;
  WineLocale& operator=(const WineLocale&) = delete;
};

struct LinuxRun {
  std::string output;
  std::string image;
};

// What the Linux program prints and writes for prog.asm holding `source`,
// given `arguments`, in a folder of its own.
LinuxRun linuxRun(const std::vector<std::string>& arguments, const std::string& source) {
  TempFolder folder;
  folder.write("prog.asm", source);
  const char* windowsProgram = std::getenv("REZARO_PROGRAM");
  const char* runner = std::getenv("REZARO_RUNNER");
  setenv("REZARO_PROGRAM", REZARO_LINUX_PROGRAM, 1);
  unsetenv("REZARO_RUNNER");
  const ProgramRun run = runProgram(arguments, folder.path());
  setenv("REZARO_PROGRAM", windowsProgram, 1);
  setenv("REZARO_RUNNER", runner, 1);
  return {run.output, folder.read("prog.zir")};
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

struct NameCase {
  const char* locale;
  std::string source;       // the source's name, UTF-8 as typed
  std::string image;        // the image's name given, or empty to derive it
  std::string derived;      // the image file expected
  std::string shownSource;  // the source's name in redirected output
};

// Every name opens and is written, whatever the code page; redirected output
// shows it in the ANSI code page, '?' for what that lacks, and is otherwise
// the Linux program's output to the byte.
TEST(WindowsNames, AnyNameOpensAndRedirectedOutputShowsItInTheAnsiCodePage) {
  const NameCase cases[] = {
      {"C.UTF-8", "あ.asm", "", "あ.zir", "?.asm"},
      {"C.UTF-8", "한.asm", "", "한.zir", "?.asm"},
      {"C.UTF-8", "prog.asm", "한あ.zir", "한あ.zir", "prog.asm"},
      {"ja_JP.UTF-8", "あ.asm", "", "あ.zir", "\x82\xa0.asm"},
      {"ja_JP.UTF-8", "한.ASM", "", "한.zir", "?.ASM"},
      {"ja_JP.UTF-8", "prog.asm", "", "prog.zir", "prog.asm"},
      // Never a look-alike ("best fit"), which would name another file.
      {"C.UTF-8", "Ａ∞ı.asm", "", "Ａ∞ı.zir", "???.asm"},
      {"ja_JP.UTF-8", "é.asm", "", "é.zir", "?.asm"},
  };
  ASSERT_NE(std::setlocale(LC_ALL, "ja_JP.UTF-8"), nullptr)
      << "the ja_JP.UTF-8 locale is missing: run locale-gen ja_JP.UTF-8";
  std::setlocale(LC_ALL, "C");
  for (const NameCase& c : cases) {
    const std::string what = std::string(c.locale) + " " + c.source;
    std::vector<std::string> arguments = {c.source};
    if (!c.image.empty()) {
      arguments.push_back(c.image);
    }
    TempFolder folder;
    folder.write(c.source, Source);
    ProgramRun run;
    {
      const WineLocale locale(c.locale);
      run = runProgram(arguments, folder.path());
    }
    EXPECT_EQ(run.status, 0) << what;
    ASSERT_TRUE(folder.exists(c.derived)) << what;
    std::vector<std::string> linuxArguments = {"prog.asm"};
    if (!c.image.empty()) {
      linuxArguments.push_back("prog.zir");
    }
    const LinuxRun linux = linuxRun(linuxArguments, Source);
    EXPECT_EQ(run.output, replaced(linux.output, "prog.asm", c.shownSource)) << what;
    EXPECT_EQ(folder.read(c.derived), linux.image) << what;
  }
}

// In C.UTF-8 Wine's console page is UTF-8 and its ANSI page 1252: rezaro-run's
// redirected report is UTF-8, and a file's name goes out with it in UTF-8, not
// in the ANSI page beside it.
TEST(WindowsNames, ReportToAUtf8ConsolePageGivesNamesInUtf8) {
  TempFolder folder;
  folder.write("ｱ名前.asm", Source + "; check \"ランプ\": after 2 out=0001\n");
  testing::RunOptions options;
  options.program = testing::Program::Runner;
  options.environment = {"LANG=C.UTF-8"};
  const ProgramRun run = runProgram({"--check", "ｱ名前.asm"}, folder.path(), options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            "FAIL ｱ名前.asm:5 \"ランプ\": expected out=0001 after clock 2, actual out=0000\r\n"
            "1 file, 1 check: 0 passed, 1 failed\r\n");
}

}  // namespace
}  // namespace rezaro
