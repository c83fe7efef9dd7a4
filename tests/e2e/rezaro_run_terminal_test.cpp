// Runs the built rezaro-run on a pseudo-terminal: the lamps, the messages in
// UTF-8, and rezaro's own terminal listing for a source with errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "e2e/terminal_run.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

using testing::Program;
using testing::TempFolder;
using testing::TerminalSession;

// Long enough for the sanitized build on a busy machine; reached only when a
// test fails.
constexpr double Patience = 30;

// Every test here needs a pseudo-terminal, so each is skipped for a Windows build before any file
// is written. The others start with the counter image.
class RunTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::programIsForWindows()) {
      GTEST_SKIP() << "the Windows program runs under Wine, not on a pseudo-terminal";
    }
    folder.write("counter.zir",
                 testing::readFile(std::filesystem::path(REZARO_EXAMPLES_FOLDER) / "counter.zir"));
  }

  // What `program` shows on a terminal with `environment`, and its status.
  std::pair<std::string, int> shown(const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& environment,
                                    Program program = Program::Runner) {
    // finish gives the exit status, waiting at most Patience seconds; the output is taken after
    // it.
    TerminalSession session(arguments, folder.path(), environment, program);
    const int status = session.finish(Patience);
    return {session.output(), status};
  }

  TempFolder folder;
};

TEST_F(RunTerminal, Utf8TerminalDrawsTheLampsOfOut) {
  const auto [output, status] = shown({"--steps", "5", "counter.zir"}, {"LANG=C.UTF-8"});
  EXPECT_EQ(status, 0);
  // The lamps follow out with bit 0 rightmost: out 0001 at step 5 lights only the last one. The
  // same steps in rezaro_run_test's text trace have no lamps.
  EXPECT_EQ(output,
            "step  addr  code  statement       a     b     carry  out        pc  in\r\n"
            "   1     0  70    MOV B, 0000     0000  0000  0      0000 ○○○○   1  0000\r\n"
            "   2     1  90    OUT B           0000  0000  0      0000 ○○○○   2  0000\r\n"
            "   3     2  51    ADD B, 0001     0000  0001  0      0000 ○○○○   3  0000\r\n"
            "   4     3  f1    JMP 0001        0000  0001  0      0000 ○○○○   1  0000\r\n"
            "   5     1  90    OUT B           0000  0001  0      0001 ○○○●   2  0000\r\n"
            "5 clocks, not halted: a 0000  b 0001  carry 0  out 0001 ○○○●  pc 2\r\n");
}

// Another character set, or JSON, gets the redirected bytes: ASCII.
TEST_F(RunTerminal, OtherwiseTheTraceIsTheRedirectedOne) {
  // A plain trace and a JSON trace. Under LC_ALL=C, each must match the bytes of a piped run.
  const std::vector<std::vector<std::string>> cases = {
      {"--steps", "5", "counter.zir"},
      {"--steps", "5", "--format", "json", "counter.zir"},
  };
  for (const auto& arguments : cases) {
    const std::string piped =
        testing::runProgram(arguments, folder.path(), testing::rezaroRunOptions()).output;
    // arguments[2] is counter.zir for the first case and --format for the second, which is enough
    // to tell them apart.
    EXPECT_EQ(shown(arguments, {"LC_ALL=C"}).first, piped) << arguments[2];
  }
  // JSON stays the piped bytes even on a UTF-8 terminal.
  EXPECT_EQ(shown({"--steps", "5", "--format", "json", "counter.zir"}, {"LANG=C.UTF-8"}).first,
            testing::runProgram({"--steps", "5", "--format", "json", "counter.zir"}, folder.path(),
                                testing::rezaroRunOptions())
                .output);
}

TEST_F(RunTerminal, JapaneseMessagesInUtf8) {
  const auto [output, status] = shown({"--steps", "x", "counter.zir"}, {"LANG=ja_JP.UTF-8"});
  // The value x is not a clock count, so this is a usage error, status 2, with its message in
  // UTF-8 Japanese.
  EXPECT_EQ(
      output,
      "rezaro-run: --steps \"x\": 0 から 1000000000000 までのクロック数 を指定してください\r\n");
  EXPECT_EQ(status, 2);
}

// A name that would fake a passed check is quoted as rezaro quotes names.
TEST_F(RunTerminal, NamesInTheReportAreQuotedAsAShellReadsThem) {
  // This is the same name as in the check test. A terminal gets it quoted in pieces, with $'\r'
  // and $'\033' between quoted runs, where a pipe gets backslash escapes.
  const std::string name = "bob\rpass bob.asm:1 \"first lamp\" (clock 1)\x1b[K.asm";
  folder.write(name, "; check \"first lamp\": after 1 out=0001\nOUT 0000\n");
  const auto [output, status] = shown({"--check", name}, {"LANG=C.UTF-8"});
  EXPECT_TRUE(
      output.starts_with("FAIL 'bob'$'\\r''pass bob.asm:1 \"first lamp\" (clock 1)'$'\\033''"
                         "[K.asm':1 \"first lamp\": expected out=0001"))
      << output;
  EXPECT_EQ(status, 1);
}

TEST_F(RunTerminal, SourceWithErrorsShowsRezarosTerminalListing) {
  folder.write("wrong.asm", "MOVA 0021\nMOVAB 0001\nJMP\n");
  const std::vector<std::string> colours = {"LANG=C.UTF-8", "TERM=xterm"};
  const auto [listing, rezaroStatus] =
      shown({"wrong.asm", "wrong.zir"}, colours, Program::Assembler);
  // Asserting rezaro's status 2 makes sure that the listing compared below is one for a failed
  // assembly.
  ASSERT_EQ(rezaroStatus, 2);
  const auto [output, status] = shown({"wrong.asm"}, colours);
  // rezaro-run must show rezaro's listing byte for byte. The colour sequence shows that the
  // coloured terminal listing was compared, not the plain one.
  EXPECT_EQ(output, listing);
  EXPECT_NE(output.find("\x1b[1;31m"), std::string::npos);
  EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace rezaro
