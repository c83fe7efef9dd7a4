// rezaro-run --check in this process, on a class folder in memory: the exact
// report in both languages, malformed check lines, and files that cannot be
// judged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/memory_host.h"
#include "runner/check_report.h"
#include "runner/runner.h"
#include "support/shift_jis.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

// Standard error, kept apart from the host's console.
class ErrorSink final : public ConsoleSink {
 public:
  // Appends the bytes exactly as written, with no conversion, so standard error can be compared
  // byte for byte and apart from host.consoleBytes.
  void write(const char* bytes, std::size_t size) override { text.append(bytes, size); }
  std::string text;
};

// Status starts at -1, which is none of the statuses the tests expect (0, 1 or 2), so a run that
// never set it cannot pass by accident.
struct CheckRun {
  int status = -1;
  std::string output;
  std::string errors;
};

// The sources, checks file and image of tests/checks/class, and more files.
MemoryHost classFolder(const std::vector<std::pair<std::string, std::string>>& more = {}) {
  // Files are keyed by bare file name, so command-line words such as "alice.asm" or "class.checks"
  // find them with no folder part.
  MemoryHost host;
  for (const auto& entry : std::filesystem::directory_iterator(REZARO_CLASS_FOLDER)) {
    host.files[entry.path().filename().string()] = testing::readFile(entry.path());
  }
  // Extra files go in after the class folder, so a name in more replaces a class file of the same
  // name.
  for (const auto& [name, bytes] : more) {
    host.files[name] = bytes;
  }
  return host;
}

// Words are taken by value so the program name can be put in front as argv[0] before the vector is
// handed over as argv.
CheckRun runChecks(MemoryHost& host, std::vector<const char*> words,
                   UserLanguage language = UserLanguage::English) {
  words.insert(words.begin(), "rezaro-run");
  ErrorSink errors;
  CheckRun run;
  // The run gets the host for files and console, the sink for standard error, and the language
  // that picks the message texts.
  run.status = runRezaroRun(static_cast<int>(words.size()), words.data(), {host, errors, language});
  // The host keeps its console bytes across runs, which is why the tests build a fresh host
  // (again) for each further run.
  run.output = host.consoleBytes;
  run.errors = errors.text;
  return run;
}

// Puts a '\r' before every '\n', so "a\nb\n" becomes "a\r\nb\r\n". Expected texts must therefore
// be written with bare '\n', because an existing "\r\n" would turn into "\r\r\n".
std::string crlf(std::string_view text) {
  std::string lines;
  for (const char byte : text) {
    if (byte == '\n') {
      lines += '\r';
    }
    lines += byte;
  }
  return lines;
}

// Worked out from the programs: Alice's is the timer; Bob's counts by two,
// so its carry comes at clock 16 and it lights 1110 at clock 18; Carol's
// ADD A, 1 is an error; Dan handed in the timer's image.
TEST(CheckRun, ReportsEveryCheckOfAClassAndSumsUp) {
  // Source checks come first as file:line, then the shared ones as class.checks:N. dan.zir, being
  // an image, has only the four shared checks. That makes 5+5+5+4 = 19 checks, with 5 passed for
  // alice, 2 for bob, 0 for carol and 4 for dan, so 11 passed and 8 failed.
  MemoryHost host = classFolder();
  const CheckRun run = runChecks(host, {"--check", "--checks", "class.checks", "alice.asm",
                                        "bob.asm", "carol.asm", "dan.zir"});
  EXPECT_EQ(run.output,
            crlf("pass alice.asm:2 \"counts to fifteen first\" (clock 30)\n"
                 "pass alice.asm (class.checks:2) \"first lamp at once\" (clock 1)\n"
                 "pass alice.asm (class.checks:3) \"all four lamps by clock 34\" (clock 34)\n"
                 "pass alice.asm (class.checks:4) \"lamps in order\" (clock 34)\n"
                 "pass alice.asm (class.checks:5) \"stays lit\" (repeating every 2 clocks from "
                 "clock 34)\n"
                 "FAIL bob.asm:2 \"waits sixteen counts\": expected out=0001 pc=3 after clock 33, "
                 "actual out=1110 pc=3\n"
                 "pass bob.asm (class.checks:2) \"first lamp at once\" (clock 1)\n"
                 "FAIL bob.asm (class.checks:3) \"all four lamps by clock 34\": expected out=1111 "
                 "within 34 clocks, actual out=1110 after clock 34\n"
                 "FAIL bob.asm (class.checks:4) \"lamps in order\": expected lamp value 2 to be "
                 "1111, actual 1110 at clock 18\n"
                 "pass bob.asm (class.checks:5) \"stays lit\" (repeating every 2 clocks from "
                 "clock 18)\n"
                 "FAIL carol.asm:2 \"first lamp\": the source does not assemble (errors: 1)\n"
                 "FAIL carol.asm (class.checks:2) \"first lamp at once\": the source does not "
                 "assemble (errors: 1)\n"
                 "FAIL carol.asm (class.checks:3) \"all four lamps by clock 34\": the source does "
                 "not assemble (errors: 1)\n"
                 "FAIL carol.asm (class.checks:4) \"lamps in order\": the source does not "
                 "assemble (errors: 1)\n"
                 "FAIL carol.asm (class.checks:5) \"stays lit\": the source does not assemble "
                 "(errors: 1)\n"
                 "pass dan.zir (class.checks:2) \"first lamp at once\" (clock 1)\n"
                 "pass dan.zir (class.checks:3) \"all four lamps by clock 34\" (clock 34)\n"
                 "pass dan.zir (class.checks:4) \"lamps in order\" (clock 34)\n"
                 "pass dan.zir (class.checks:5) \"stays lit\" (repeating every 2 clocks from "
                 "clock 34)\n"
                 "4 files, 19 checks: 11 passed, 8 failed\n"));
  EXPECT_EQ(run.errors, "");
  // Any failed check makes the status 1, while standard error stays empty because every check line
  // was well formed.
  EXPECT_EQ(run.status, 1);
}

TEST(CheckRun, AllPassingIsStatusZeroAndJapaneseIsShiftJisWhenRedirected) {
  MemoryHost host = classFolder();
  // Without --checks only alice.asm's own check line is judged. The expected Japanese text goes
  // through testing::consoleBytes to get the redirected console encoding the test name states.
  const CheckRun run = runChecks(host, {"--check", "alice.asm"}, UserLanguage::Japanese);
  EXPECT_EQ(run.output,
            testing::consoleBytes("合格 alice.asm:2 \"counts to fifteen first\" (クロック 30)\n"
                                  "1 ファイル、1 チェック: 合格 1、不合格 0\n"));
  // Status 0 only when every judged check passed.
  EXPECT_EQ(run.status, 0);
  // A fresh host keeps the Japanese bytes out of the English run's output. With one file and one
  // check, the English summary uses the singular "file" and "check".
  MemoryHost again = classFolder();
  EXPECT_TRUE(runChecks(again, {"--check", "alice.asm"})
                  .output.ends_with("\r\n1 file, 1 check: 1 passed, 0 failed\r\n"));
}

TEST(CheckRun, FilesThatCannotBeJudgedFailAndFilesWithoutChecksSaySo) {
  MemoryHost host = classFolder({{"bad.zir", "0\n1\n"}});
  // The report follows the order of the command-line words. gone.asm is in neither the class
  // folder nor the extra files.
  const CheckRun run = runChecks(host, {"--check", "gone.asm", "bad.zir", "dan.zir", "alice.asm"});
  EXPECT_EQ(run.output, crlf("FAIL gone.asm: cannot be opened\n"
                             "FAIL bad.zir: line 3: expected, but the file ends before it (an "
                             "image file has 132 lines)\n"
                             "---- dan.zir: no checks\n"
                             "pass alice.asm:2 \"counts to fifteen first\" (clock 30)\n"
                             "4 files, 1 check: 1 passed, 0 failed\n"));
  // The summary counts 1 check passed and 0 failed, yet the status is 1, because gone.asm and
  // bad.zir are reported as FAIL.
  EXPECT_EQ(run.status, 1);
}

TEST(CheckRun, MalformedCheckLinesAreNamedAndGiveStatusTwo) {
  // Both check lines of eve.asm are malformed: "0021" is not binary, and "never" lacks "halts".
  // The file therefore keeps no checks at all.
  MemoryHost host = classFolder({{"eve.asm",
                                  "; check \"x\": after 1 out=0021\nOUT 0001\n"
                                  "; check \"y\": never\n"},
                                 {"broken.checks", "check \"z\": halts\nafter 1 out=0001\n"}});
  const CheckRun source = runChecks(host, {"--check", "eve.asm", "alice.asm"});
  EXPECT_EQ(source.errors,
            crlf("rezaro-run: eve.asm:1:26: expected four binary digits, bit 3 first, as 0101, "
                 "found \"0021\"\n"
                 "rezaro-run: eve.asm:3:19: expected halts behind never, found the end of the "
                 "line\n"));
  // The other checks are judged all the same.
  EXPECT_EQ(source.output, crlf("---- eve.asm: no checks\n"
                                "pass alice.asm:2 \"counts to fifteen first\" (clock 30)\n"
                                "2 files, 1 check: 1 passed, 0 failed\n"));
  // A malformed line in a source gives status 2 even though every well-formed check was still
  // judged and passed.
  EXPECT_EQ(source.status, 2);

  MemoryHost again = classFolder({{"broken.checks", "check \"z\": halts\nafter 1 out=0001\n"}});
  const CheckRun shared = runChecks(again, {"--check", "--checks", "broken.checks", "alice.asm"},
                                    UserLanguage::Japanese);
  EXPECT_EQ(shared.errors, testing::consoleBytes(
                               "rezaro-run: broken.checks:2:1: チェック (check \"タイトル\": "
                               "...)、コメント (;) または空行が必要です (\"after\" があります)\n"));
  // A malformed shared checks file stops the run before any file is judged: stdout is empty,
  // unlike the source case above.
  EXPECT_EQ(shared.output, "");
  EXPECT_EQ(shared.status, 2);
}

// Each problem in its own words, in both languages.
TEST(CheckRun, EveryMalformedLineSaysWhatItLacks) {
  // Pairs each CheckProblem with its exact English text. The Japanese texts are only required to
  // be non-empty.
  const std::pair<CheckProblem, const char*> problems[] = {
      {CheckProblem::TitleNotClosed, "expected the title's closing double quote"},
      {CheckProblem::TitleEmpty, "expected a title between the quotes"},
      {CheckProblem::OwnLineExpected,
       "expected the check on a comment line of its own, not behind a statement"},
      {CheckProblem::CheckLineExpected,
       "expected a check (check \"title\": ...), a comment (;) or a blank line"},
      {CheckProblem::ClauseExpected,
       "expected in, after, within, at halt, shows, halts or never halts"},
      {CheckProblem::ExpectationMissing,
       "expected what the check expects: after, within, at halt, shows, halts or never halts"},
      {CheckProblem::SecondExpectation,
       "expected only one of after, within, at halt, shows, halts and never halts"},
      {CheckProblem::BitsExpected, "expected four binary digits, bit 3 first, as 0101"},
      {CheckProblem::ClocksExpected, "expected a number of clocks from 0 to 1000000000000"},
      {CheckProblem::ClockExpected, "expected a clock from 1 to 1000000000000"},
      {CheckProblem::HaltExpected, "expected halt behind at"},
      {CheckProblem::HaltsExpected, "expected halts behind never"},
      {CheckProblem::AssertionExpected, "expected out=, a=, b=, carry= or pc="},
      {CheckProblem::AssertionRepeated, "expected each of out, a, b, carry and pc once at most"},
      {CheckProblem::EqualsExpected, "expected = behind the name"},
      {CheckProblem::CarryExpected, "expected 0 or 1 for the carry"},
      {CheckProblem::AddressExpected, "expected an address from 0 to 15, or four binary digits"},
      {CheckProblem::ClauseEndExpected, "expected ; or the end of the line"},
      {CheckProblem::InputOutOfOrder, "expected the in clauses in the order of their clocks"},
      {CheckProblem::InputRepeated, "expected each in clause at a clock of its own"},
  };
  for (const auto& [problem, english] : problems) {
    EXPECT_EQ(describeCheckProblem(problem, TextForm::English), english);
    EXPECT_NE(describeCheckProblem(problem, TextForm::Japanese), "") << english;
  }
  // No control of a check line, C1 included, is a command to a terminal.
  const CheckLineError error{1, 20, CheckProblem::BitsExpected, "0\x1B[2J\xC2\x9B"};
  // Control bytes inside the quoted word come out as backslash and three octal digits, so 0x1B
  // becomes \033 and C2 9B become \302\233. The printable "0" and "[2J" stay as they are.
  EXPECT_EQ(describeCheckLineError(error, TextForm::English, Charset::Utf8),
            "expected four binary digits, bit 3 first, as 0101, found \"0\\033[2J\\302\\233\"");
}

TEST(CheckRun, AChecksFileThatCannotBeReadIsAUsageError) {
  MemoryHost host = classFolder();
  const CheckRun run = runChecks(host, {"--check", "--checks", "none.checks", "alice.asm"});
  // A checks file that cannot be opened gets a one-line message with no line or column, and no
  // file is judged.
  EXPECT_EQ(run.errors, crlf("rezaro-run: none.checks cannot be opened\n"));
  EXPECT_EQ(run.output, "");
  // Status 2, as for malformed check lines, not 1 as for failed checks.
  EXPECT_EQ(run.status, 2);
}

}  // namespace
}  // namespace rezaro
