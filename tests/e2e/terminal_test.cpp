// Runs the built rezaro program on a pseudo-terminal, as a person at a
// terminal would, and compares what it shows with what a pipe receives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/terminal_run.h"
#include "support/shift_jis.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

using testing::fromShiftJis;
using testing::runProgram;
using testing::TempFolder;
using testing::TerminalSession;
using testing::withoutEscapes;

// A pseudo-terminal is a POSIX matter; the Windows program's console is
// covered by its own tests.
class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::programIsForWindows()) {
      GTEST_SKIP() << "the Windows program runs under Wine, not on a pseudo-terminal";
    }
  }
};

// Long enough for the sanitized build on a busy machine; reached only when a
// test fails.
constexpr double Patience = 30;

// A source that draws every kind of coloured text: warnings, errors in two
// shapes of entry, and the error-count summary.
const std::string TroubledSource = "JMPB\nINA0001\nFOO\nMOVAB0001\nXYZ1\nMOVA201\n";
const std::string GoodSource = "MOVA0001\nOUTB\nJMP0001\n";

constexpr char BoldRed[] = "\x1b[1;31m";
constexpr char Yellow[] = "\x1b[33m";
constexpr char Red[] = "\x1b[31m";
constexpr char Green[] = "\x1b[32m";

// What the program shows on a terminal with `environment`, for the file
// prog.asm in `folder`.
std::string shownOnTerminal(const TempFolder& folder, const std::vector<std::string>& environment,
                            int expectedStatus) {
  TerminalSession session({"prog.asm", "prog.zir"}, folder.path(), environment);
  EXPECT_EQ(session.finish(Patience), expectedStatus);
  return session.output();
}

std::string piped(const TempFolder& folder) {
  return runProgram({"prog.asm", "prog.zir"}, folder.path()).output;
}

// The listing with the source lines that a UTF-8 terminal adds taken out:
// each "prog.asm:N", the two blanks that set it off from a code entry (an
// error ends in two blanks of its own) and those that set off what follows it
// on its line.
std::string withoutSourceLines(std::string_view text) {
  constexpr std::string_view Mark = "prog.asm:";
  std::string kept;
  std::size_t at = 0;
  for (std::size_t found = text.find(Mark); found != std::string_view::npos;
       found = text.find(Mark, at)) {
    std::string_view before = text.substr(at, found - at);
    if (before.ends_with("）  ")) {
      before.remove_suffix(2);
    }
    kept += before;
    at = text.find_first_not_of("0123456789", found + Mark.size());
    if (text.compare(at, 2, "  ") == 0) {
      at += 2;
    }
  }
  kept += text.substr(at);
  return kept;
}

struct SourceCase {
  const char* what;
  const std::string& source;
  int status;
  std::vector<const char*> colours;
};

const SourceCase Sources[] = {
    {"errors and warnings", TroubledSource, 3, {BoldRed, Yellow, Red}},
    {"success", GoodSource, 0, {Green}},
};

TEST_F(Terminal, Utf8TerminalShowsThePipedTextReadableAndColoured) {
  for (const SourceCase& c : Sources) {
    TempFolder folder;
    folder.write("prog.asm", c.source);
    const std::string shown = shownOnTerminal(folder, {"LANG=C.UTF-8", "TERM=xterm"}, c.status);
    EXPECT_EQ(withoutSourceLines(withoutEscapes(shown)), fromShiftJis(piped(folder))) << c.what;
    for (const char* colour : c.colours) {
      EXPECT_NE(shown.find(colour), std::string::npos) << c.what << ": no " << colour + 1;
    }
  }
}

TEST_F(Terminal, NoColourWhenAskedOrOnADumbTerminal) {
  const std::vector<std::vector<std::string>> environments = {
      {"LANG=C.UTF-8", "TERM=xterm", "NO_COLOR=1"},
      {"LANG=C.UTF-8", "TERM=dumb"},
      {"LC_CTYPE=C.UTF-8"},
  };
  TempFolder folder;
  folder.write("prog.asm", TroubledSource);
  const std::string readable = fromShiftJis(piped(folder));
  for (const auto& environment : environments) {
    const std::string shown = shownOnTerminal(folder, environment, 3);
    if (environment.size() == 1) {  // no TERM at all: colours as usual
      EXPECT_EQ(withoutSourceLines(withoutEscapes(shown)), readable);
      continue;
    }
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << environment.back();
    EXPECT_NE(shown.find("（JMPB）  prog.asm:1\r\n"), std::string::npos)
        << environment.back() << ": the source lines stay, undimmed";
    EXPECT_EQ(withoutSourceLines(shown), readable) << environment.back();
  }
}

// A terminal whose locale is not UTF-8 gets the very bytes a pipe gets.
TEST_F(Terminal, OtherCharacterSetsGetThePipedBytes) {
  const std::vector<std::vector<std::string>> environments = {
      {"LANG=C.UTF-8", "LC_ALL=C", "TERM=xterm"},
      {"TERM=xterm"},
      {"LANG=no_SUCH.LOCALE", "TERM=xterm"},
  };
  for (const SourceCase& c : Sources) {
    TempFolder folder;
    folder.write("prog.asm", c.source);
    const std::string bytes = piped(folder);
    for (const auto& environment : environments) {
      EXPECT_EQ(shownOnTerminal(folder, environment, c.status), bytes)
          << c.what << ", " << environment.front();
    }
  }
}

// Blank lines, comment lines and CR LF line ends: each entry names the line
// its statement stands on, behind its code or its last message, dimmed; the
// slots behind the end of the source name none, and a pipe gets none.
TEST_F(Terminal, EachEntryNamesItsSourceLine) {
  TempFolder folder;
  folder.write("prog.asm",
               ";@CLOCK=1\r\n\r\nMOVA0001\r\n  ; comment\r\nJMPB\r\n\r\nFOO\r\nMOVAB0021\r\n");
  const std::string shown = shownOnTerminal(folder, {"LANG=C.UTF-8", "TERM=xterm"}, 2);
  EXPECT_NE(shown.find("31（MOVA0001）  \x1b[2mprog.asm:3\x1b[0m\r\n"), std::string::npos) << shown;
  const std::string listing = withoutEscapes(shown);
  EXPECT_NE(listing.find(" 0行目... 31（MOVA0001）  prog.asm:3\r\n"
                         " 1行目... 警告：非正規命令（非正規のオペランド）\r\n"
                         "          d0（JMPB）  prog.asm:5\r\n"
                         " 2行目... エラー：未定義のニーモニック  prog.asm:7\r\n"
                         " 3行目... 警告：非正規命令（非正規の即値アドレス）\r\n"
                         "          エラー：即値アドレス部が２進数４桁でない  prog.asm:8\r\n"
                         " 4行目... 00（NOP）\r\n"),
            std::string::npos)
      << listing;
  EXPECT_EQ(listing.find("prog.asm:", listing.find(" 4行目")), std::string::npos)
      << "a slot behind the end of the source names a line: " << listing;
  const std::string bytes = piped(folder);
  EXPECT_EQ(bytes.find("prog.asm:"), std::string::npos) << "redirected output changed";
  EXPECT_EQ(withoutSourceLines(listing), fromShiftJis(bytes));
}

// Slot 15's line, then the seventeenth statement's behind the error it drew,
// whichever error that is.
TEST_F(Terminal, SeventeenthStatementNamesItsLineBehindItsError) {
  const struct {
    const char* statement;
    const char* error;
  } cases[] = {
      {"XYZ", "16行目が存在"},
      {"MOVAB00011", "不正な命令"},
  };
  for (const auto& c : cases) {
    std::string source;
    for (int statement = 0; statement < 16; ++statement) {
      source += "OUTB\n";
    }
    TempFolder folder;
    folder.write("prog.asm", source + "; after the sixteenth\n\n" + c.statement + "\n");
    const std::string listing =
        withoutEscapes(shownOnTerminal(folder, {"LANG=C.UTF-8", "TERM=xterm"}, 1));
    EXPECT_NE(listing.find(std::string("15行目... 90（OUTB）  prog.asm:16  エラー：") + c.error +
                           "  prog.asm:19\r\n"),
              std::string::npos)
        << listing;
    EXPECT_EQ(withoutSourceLines(listing), fromShiftJis(piped(folder))) << c.statement;
  }
}

TEST_F(Terminal, Utf8FileNameShowsAsTyped) {
  TempFolder folder;
  folder.write("ソース.asm", GoodSource);
  TerminalSession session({"ソース.asm"}, folder.path(), {"LANG=C.UTF-8"});
  EXPECT_EQ(session.finish(Patience), 0);
  EXPECT_NE(session.output().find("アセンブル中 ソース.asm\r\n 0行目... 31（MOVA0001）"),
            std::string::npos)
      << session.output();
  EXPECT_TRUE(folder.exists("ソース.zir"));
}

// A FIFO without a writer blocks the open of the source: the banner must
// already be on the screen then.
TEST_F(Terminal, BannerShowsWhileTheSourceBlocks) {
  TempFolder folder;
  ASSERT_EQ(mkfifo((folder / "fifo.asm").c_str(), 0600), 0);
  folder.write("file.asm", GoodSource);
  TerminalSession session({"fifo.asm", "prog.zir"}, folder.path(), {"LC_ALL=C"});
  EXPECT_TRUE(session.waitFor("(C) 2026 The REZaro developers\r\n\r\n", Patience))
      << session.output();
  // Not blocking: with no program reading, the test fails instead of hanging.
  // The banner comes before the program's open, so give the open a moment.
  int writer = -1;
  for (int attempt = 0; attempt < 500 && writer < 0; ++attempt) {
    writer = open((folder / "fifo.asm").c_str(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) {
      usleep(10'000);
    }
  }
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, GoodSource.data(), GoodSource.size()),
            static_cast<ssize_t>(GoodSource.size()));
  close(writer);
  EXPECT_EQ(session.finish(Patience), 0);
  const std::string fromFile = runProgram({"file.asm", "file.zir"}, folder.path()).output;
  EXPECT_EQ(withoutEscapes(session.output()).substr(session.output().find("fifo.asm") + 8),
            fromFile.substr(fromFile.find("file.asm") + 8));
  EXPECT_EQ(folder.read("prog.zir"), folder.read("file.zir"));
}

// Typed source: one Ctrl-D at the start of a line ends it, though the source
// is read twice (the directive line first).
TEST_F(Terminal, TypedSourceEndsAtOneCtrlD) {
  TempFolder folder;
  const std::string typed = ";@CLOCK=1 BEEP=0\nMOVA0011\nOUTB ; show it\nJMP0001\n";
  folder.write("typed.asm", typed);
  TerminalSession session({"/dev/stdin", "typed.zir"}, folder.path(), {"LC_ALL=C"});
  ASSERT_TRUE(session.waitFor("\r\n\r\n", Patience));
  session.type(typed);
  session.type("\x04");
  EXPECT_EQ(session.finish(Patience), 0) << session.output();
  ASSERT_EQ(runProgram({"typed.asm", "file.zir"}, folder.path()).status, 0);
  EXPECT_EQ(folder.read("typed.zir"), folder.read("file.zir"));
}

// A locale that is set but not installed still names its character set.
TEST_F(Terminal, UninstalledUtf8LocaleStillGetsUtf8) {
  if (std::setlocale(LC_CTYPE, "en_US.UTF-8") != nullptr) {
    std::setlocale(LC_CTYPE, "C");
    GTEST_SKIP() << "en_US.UTF-8 is installed here";
  }
  TempFolder folder;
  folder.write("prog.asm", TroubledSource);
  const std::string shown = shownOnTerminal(folder, {"LANG=en_US.UTF-8", "TERM=xterm"}, 3);
  EXPECT_EQ(withoutSourceLines(withoutEscapes(shown)), fromShiftJis(piped(folder)));
  EXPECT_NE(shown.find(BoldRed), std::string::npos);
}

// True when every ESC in `text` starts one of the program's own colour
// sequences, every line feed ends a CR LF and no other control but the usage
// text's tab is there: nothing else acts on the terminal.
bool onlyOwnControls(const std::string& text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '\x1b') {
      const std::size_t end = text.find_first_not_of("0123456789;", at + 2);
      if (text.compare(at, 2, "\x1b[") != 0 || end == std::string::npos || text[end] != 'm') {
        return false;
      }
      at = end;
    } else if (byte == '\n' ? at == 0 || text[at - 1] != '\r'
                            : (byte < 0x20 && byte != '\r' && byte != '\t') || byte == 0x7f) {
      return false;
    }
  }
  return true;
}

// A name that would write the clipboard, ring the bell, clear the screen and
// fake a listing line reaches the terminal only as a quoted, escaped name;
// a pipe still gets it byte for byte.
TEST_F(Terminal, HostileNamesNeverReachTheTerminalRaw) {
  const std::string name = "\x1b]52;c;aGk=\a\n 0\xe8\xa1\x8c\xff\x1b[2J.asm";
  const struct {
    std::vector<std::string> environment;
    std::string shown;  // the name on that terminal
  } cases[] = {
      {{"LANG=C.UTF-8", "TERM=xterm"},
       "''$'\\033'']52;c;aGk='$'\\a\\n'' 0\xe8\xa1\x8c'$'\\377\\033''[2J.asm'"},
      {{"LC_ALL=C", "TERM=xterm"},
       "''$'\\033'']52;c;aGk='$'\\a\\n'' 0\xe8\xa1\x8c\xff'$'\\033''[2J.asm'"},
  };
  TempFolder folder;
  folder.write(name, GoodSource);
  for (const auto& c : cases) {
    TerminalSession session({name, "missing/out.zir"}, folder.path(), c.environment);
    EXPECT_EQ(session.finish(Patience), 255) << c.environment.front();
    const std::string& shown = session.output();
    EXPECT_TRUE(onlyOwnControls(shown)) << c.environment.front() << ": " << shown;
    EXPECT_NE(shown.find(" " + c.shown + "\r\n"), std::string::npos)
        << c.environment.front() << ": the listing header shows " << shown;
  }
  const std::string bytes = runProgram({name, "missing/out.zir"}, folder.path()).output;
  EXPECT_NE(bytes.find(" \x1b]52;c;aGk=\a\r\n 0\xe8\xa1\x8c\xff\x1b[2J.asm\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace rezaro
