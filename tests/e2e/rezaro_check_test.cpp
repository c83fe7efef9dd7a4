// rezaro-run --check as a user runs it: the examples' own checks, a class
// folder with a teacher's checks, and the words that go wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/shift_jis.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

using testing::ProgramRun;
using testing::TempFolder;

// Puts --check ahead of the given words, so {"eve.asm"} runs as rezaro-run --check eve.asm, in the
// test's folder with standard error captured. The default LC_ALL=C gives the English report, with
// CR LF line ends, that most expectations below are written in.
ProgramRun rezaroCheck(const std::vector<std::string>& arguments, const TempFolder& folder,
                       const std::vector<std::string>& environment = {"LC_ALL=C"}) {
  std::vector<std::string> words = {"--check"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return testing::runProgram(words, folder.path(), testing::rezaroRunOptions(environment));
}

// A folder with the examples and the class of tests/checks/class.
class RezaroCheck : public ::testing::Test {
 protected:
  // Copies the two example sources and every entry of the class folder into the fresh folder under
  // their bare names, so that the arguments below name them relative to the working folder.
  void SetUp() override {
    for (const char* name : {"counter.asm", "timer.asm"}) {
      folder.write(name, testing::readFile(std::filesystem::path(REZARO_EXAMPLES_FOLDER) / name));
    }
    for (const auto& entry : std::filesystem::directory_iterator(REZARO_CLASS_FOLDER)) {
      folder.write(entry.path().filename().string(), testing::readFile(entry.path()));
    }
  }

  // A new fixture, and so a new folder, is made for each test; tests add their own files to it.
  TempFolder folder;
};

TEST_F(RezaroCheck, TheExamplesPassTheirOwnChecks) {
  // Under a UTF-8 locale the report is UTF-8, redirected or not.
  const ProgramRun run = rezaroCheck({"counter.asm", "timer.asm"}, folder, {"LANG=ja_JP.UTF-8"});
  // Each repeating check names its period and the clock it starts from; underJapaneseUtf8Locale
  // turns the expected UTF-8 into what a Windows build shows. Every check passes, so nothing
  // appears on standard error and the status is 0.
  EXPECT_EQ(run.output, testing::underJapaneseUtf8Locale(
                            "合格 counter.asm:5 \"starts at zero\" (クロック 2)\n"
                            "合格 counter.asm:6 \"counts up one by one\" (クロック 11)\n"
                            "合格 counter.asm:7 \"wraps from 1111 to 0000\" (クロック 48)\n"
                            "合格 counter.asm:8 \"keeps counting\" (48 クロックごとの繰り返し、"
                            "クロック 2 から)\n"
                            "合格 timer.asm:7 \"first lamp at once\" (クロック 1)\n"
                            "合格 timer.asm:8 \"still counting\" (クロック 31)\n"
                            "合格 timer.asm:9 \"all four lamps\" (クロック 34)\n"
                            "合格 timer.asm:10 \"lamps in order\" (クロック 34)\n"
                            "合格 timer.asm:11 \"stays lit\" (2 クロックごとの繰り返し、"
                            "クロック 34 から)\n"
                            "2 ファイル、9 チェック: 合格 9、不合格 0\n"));
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 0);
}

TEST_F(RezaroCheck, AClassWithATeachersChecksFailsWhereItShould) {
  const ProgramRun run =
      rezaroCheck({"--checks", "class.checks", "bob.asm", "carol.asm", "dan.zir"}, folder);
  // Only one failure line is pinned down, found anywhere in the report; the summary must be the
  // very last line.
  EXPECT_NE(run.output.find("FAIL bob.asm (class.checks:4) \"lamps in order\": expected lamp "
                            "value 2 to be 1111, actual 1110 at clock 18\r\n"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(run.output.ends_with("3 files, 14 checks: 6 passed, 8 failed\r\n")) << run.output;
  // Any failed check makes the status 1.
  EXPECT_EQ(run.status, 1);
}

TEST_F(RezaroCheck, AMalformedCheckLineIsAUsageError) {
  // The check's expected value 0021 holds a 2. Column 26 is its first character, counting the
  // leading ; as column 1.
  folder.write("eve.asm", "; check \"x\": after 1 out=0021\r\nOUT 0001\r\n");
  const ProgramRun malformed = rezaroCheck({"eve.asm"}, folder, {"LANG=ja_JP.UTF-8"});
  EXPECT_EQ(malformed.errors,
            testing::underJapaneseUtf8Locale(
                "rezaro-run: eve.asm:1:26: 2 進数 4 桁 (ビット 3 が先、例: 0101) が"
                "必要です (\"0021\" があります)\n"));
  // A check line that cannot be read is a usage error, status 2, unlike a failed check's 1.
  EXPECT_EQ(malformed.status, 2);
}

// A name that would fake a passed check on a terminal.
const std::string FakePass = "bob\rpass bob.asm:1 \"first lamp\" (clock 1)\x1b[K.asm";

TEST_F(RezaroCheck, RedirectedNamesHaveTheirControlsEscaped) {
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "Windows names hold no control characters";
  }
  // The name holds a CR and an ESC. The check fails because OUT writes 0000 where the check
  // expects 0001.
  folder.write(FakePass, "; check \"first lamp\": after 1 out=0001\nOUT 0000\n");
  const ProgramRun run = rezaroCheck({FakePass}, folder);
  // Redirected, the CR and ESC come out as the texts \r and \033, so the name cannot rewrite the
  // line it sits on; the terminal test shows the quoting a terminal gets instead.
  EXPECT_EQ(run.output,
            "FAIL bob\\rpass bob.asm:1 \"first lamp\" (clock 1)\\033[K.asm:1 \"first lamp\": "
            "expected out=0001 after clock 1, actual out=0000\r\n"
            "1 file, 1 check: 0 passed, 1 failed\r\n");
}

// Titles reach the report in the locale's set, redirected too: a title in
// the other set is converted and a C1 control escaped, so that the report is
// in one encoding.
TEST_F(RezaroCheck, TitlesFollowTheLocalesSetAndNoControlPasses) {
  // The title begins with two bytes that the expected lines show as the octal escapes \302\233.
  folder.write("csi.asm",
               "; check \"\xC2\x9B"
               "2J ランプ\": after 1 out=0000\nOUT 0000\n");
  folder.write("sjis.asm", "; check \"\x83\x89\x83\x93\x83v\": after 1 out=0000\nOUT 0000\n");
  const std::string shiftJis = testing::shiftJisJapaneseLocale();
  // Each case holds a locale setting, a file, and the first line of the report that the file must
  // produce under that locale.
  const struct {
    std::string locale;
    const char* file;
    std::string line;
  } cases[] = {
      {"LC_ALL=C", "csi.asm", "pass csi.asm:1 \"\\302\\2332J ランプ\" (clock 1)\r\n"},
      {"LC_ALL=C", "sjis.asm", "pass sjis.asm:1 \"ランプ\" (clock 1)\r\n"},
      {"LANG=ja_JP.UTF-8", "sjis.asm",
       testing::underJapaneseUtf8Locale("合格 sjis.asm:1 \"ランプ\" (クロック 1)\n")},
      {shiftJis, "csi.asm",
       testing::consoleBytes("合格 csi.asm:1 \"\\302\\2332J ランプ\" (クロック 1)\n")},
      {shiftJis, "sjis.asm", testing::consoleBytes("合格 sjis.asm:1 \"ランプ\" (クロック 1)\n")},
  };
  for (const auto& c : cases) {
    // Labels any failure inside the loop with the locale and the file.
    SCOPED_TRACE(c.locale + " " + c.file);
    const ProgramRun run = rezaroCheck({c.file}, folder, {c.locale});
    // Only the first line is compared, since the summary line follows it.
    EXPECT_TRUE(run.output.starts_with(c.line)) << run.output;
    EXPECT_EQ(run.status, 0);
  }
  const ProgramRun json = rezaroCheck({"--report", "json", "csi.asm"}, folder);
  EXPECT_NE(json.output.find("\"title\":\"\\u009b2J ランプ\""), std::string::npos) << json.output;
}

}  // namespace
}  // namespace rezaro
