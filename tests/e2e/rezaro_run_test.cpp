// Runs the built rezaro-run as a user would, in a fresh folder, and checks the
// exact bytes of standard output and standard error and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/expected_texts.h"
#include "support/shift_jis.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

using testing::consoleBytes;
using testing::ProgramRun;
using testing::rezaroRunOptions;
using testing::runProgram;
using testing::TempFolder;

// LC_ALL=C gives English texts, whose lines end in CR LF in every expectation below.
const std::vector<std::string> English = {"LC_ALL=C"};
// Texts follow the locale's set, redirected too: these expect Shift_JIS.
const std::vector<std::string> Japanese = {testing::shiftJisJapaneseLocale()};

// Runs rezaro-run, not rezaro, with standard error captured, in the folder that the test set up.
ProgramRun rezaroRun(const std::vector<std::string>& arguments, const TempFolder& folder,
                     const std::vector<std::string>& environment = English) {
  return runProgram(arguments, folder.path(), rezaroRunOptions(environment));
}

// Ends every line, the last included, with CR LF: {"a","b"} gives "a\r\nb\r\n", and no lines give
// an empty text.
std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

// A folder with the two examples' images.
class RezaroRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copies both example images, so that each test starts with them under bare names.
    for (const char* image : {"counter.zir", "timer.zir"}) {
      folder.write(image, testing::readFile(std::filesystem::path(REZARO_EXAMPLES_FOLDER) / image));
    }
  }

  TempFolder folder;
};

// The fields of one line of --format json, by name.
std::map<std::string, long long> fieldsOf(const std::string& line) {
  std::map<std::string, long long> fields;
  // Parses a flat JSON object whose values are numbers or true/false, with no spaces: a value
  // starts two bytes past the name's closing quote and runs to the next , or }. For
  // {"step":1,"a":0}, at is 1 and end is 6, so the name is "step" and the value is "1" at byte 8.
  // The search then resumes from the comma at 9 and finds the next name at 10. true is stored as 1
  // and false as 0; any other text goes to stoll.
  for (std::size_t at = line.find('"'); at != std::string::npos; at = line.find('"', at)) {
    const std::size_t end = line.find('"', at + 1);
    const std::string name = line.substr(at + 1, end - at - 1);
    const std::string value = line.substr(end + 2, line.find_first_of(",}", end) - end - 2);
    fields[name] = value == "true" ? 1 : value == "false" ? 0 : std::stoll(value);
    at = line.find_first_of(",}", end);
  }
  return fields;
}

std::vector<std::map<std::string, long long>> jsonRows(const std::string& output) {
  std::vector<std::map<std::string, long long>> rows;
  // Splits the output at each CR LF, so every line, the last too, must end in CR LF. The summary
  // line becomes a row like the others, with halted and steps among its names. An empty output
  // gives no rows.
  for (std::size_t at = 0; at < output.size();) {
    const std::size_t end = output.find("\r\n", at);
    rows.push_back(fieldsOf(output.substr(at, end - at)));
    at = end + 2;
  }
  return rows;
}

// counter: MOVB 0000, OUTB, ADDB 0001, JMP 0001. After clocks 1 to 7, out reads
// 0, 0, 0, 0, 1, 1, 1 and pc 1, 2, 3, 1, 2, 3, 1.
TEST_F(RezaroRun, CounterTraceInBothFormats) {
  // The code column is decimal here and hexadecimal in the text trace: 112, 144, 81 and 241 are
  // 70, 90, 51 and f1.
  const ProgramRun json = rezaroRun({"--format", "json", "--steps", "7", "counter.zir"}, folder);
  EXPECT_EQ(json.output,
            crlfLines({
                R"({"step":1,"address":0,"code":112,"a":0,"b":0,"carry":0,"out":0,"pc":1,"in":0})",
                R"({"step":2,"address":1,"code":144,"a":0,"b":0,"carry":0,"out":0,"pc":2,"in":0})",
                R"({"step":3,"address":2,"code":81,"a":0,"b":1,"carry":0,"out":0,"pc":3,"in":0})",
                R"({"step":4,"address":3,"code":241,"a":0,"b":1,"carry":0,"out":0,"pc":1,"in":0})",
                R"({"step":5,"address":1,"code":144,"a":0,"b":1,"carry":0,"out":1,"pc":2,"in":0})",
                R"({"step":6,"address":2,"code":81,"a":0,"b":2,"carry":0,"out":1,"pc":3,"in":0})",
                R"({"step":7,"address":3,"code":241,"a":0,"b":2,"carry":0,"out":1,"pc":1,"in":0})",
                R"({"halted":false,"steps":7,"a":0,"b":2,"carry":0,"out":1,"pc":1})",
            }));
  EXPECT_EQ(json.errors, "");
  EXPECT_EQ(json.status, 0);
  // The file may come before an option, and an option may carry its value after an =. Registers
  // are shown as four binary digits: b 0010 is the 2 of the JSON rows.
  const ProgramRun text = rezaroRun({"counter.zir", "--steps=7"}, folder);
  EXPECT_EQ(text.output, crlfLines({
                             "step  addr  code  statement       a     b     carry  out   pc  in",
                             "   1     0  70    MOV B, 0000     0000  0000  0      0000   1  0000",
                             "   2     1  90    OUT B           0000  0000  0      0000   2  0000",
                             "   3     2  51    ADD B, 0001     0000  0001  0      0000   3  0000",
                             "   4     3  f1    JMP 0001        0000  0001  0      0000   1  0000",
                             "   5     1  90    OUT B           0000  0001  0      0001   2  0000",
                             "   6     2  51    ADD B, 0001     0000  0010  0      0001   3  0000",
                             "   7     3  f1    JMP 0001        0000  0010  0      0001   1  0000",
                             "7 clocks, not halted: a 0000  b 0010  carry 0  out 0001  pc 1",
                         }));
  EXPECT_EQ(text.status, 0);
}

// The counter beeps on a manual clock: its dump ticks at every clock and
// counts a press as 1 s. As CSV, the JSON rows' values under one header; with
// --show final, the header and the last clock alone.
TEST_F(RezaroRun, CounterAsWaveformDumpAndCsv) {
  // At #0 the dump lists every signal's start value. Each later time lists only the signals that
  // changed, plus the beep event at every clock; b first changes at #3, after ADD B.
  const ProgramRun vcd = rezaroRun({"--format", "vcd", "--steps", "3", "counter.zir"}, folder);
  EXPECT_EQ(vcd.output, crlfLines({
                            "$version REZaro rezaro-run 1.0 $end",
                            "$comment clock: manual, one time unit a press $end",
                            "$timescale 1 s $end",
                            "$scope module rezaro $end",
                            "$var wire 4 a a $end",
                            "$var wire 4 b b $end",
                            "$var wire 1 c carry $end",
                            "$var wire 4 o out $end",
                            "$var wire 4 p pc $end",
                            "$var wire 4 i in $end",
                            "$var event 1 t beep $end",
                            "$upscope $end",
                            "$enddefinitions $end",
                            "#0",
                            "$dumpvars",
                            "b0000 a",
                            "b0000 b",
                            "0c",
                            "b0000 o",
                            "b0000 p",
                            "b0000 i",
                            "$end",
                            "#1",
                            "b0001 p",
                            "1t",
                            "#2",
                            "b0010 p",
                            "1t",
                            "#3",
                            "b0001 b",
                            "b0011 p",
                            "1t",
                        }));
  EXPECT_EQ(vcd.status, 0);
  // A single --in value without an @ holds from clock 1, so 0101 gives in 5 in every row.
  const ProgramRun csv =
      rezaroRun({"--format=csv", "--steps", "3", "--in", "0101", "counter.zir"}, folder);
  EXPECT_EQ(csv.output, crlfLines({
                            "step,address,code,a,b,carry,out,pc,in",
                            "1,0,112,0,0,0,0,1,5",
                            "2,1,144,0,0,0,0,2,5",
                            "3,2,81,0,1,0,0,3,5",
                        }));
  // --show final keeps the CSV header and the last row alone. Its values are those of the
  // trillion-clock final lines in FinalLinesAfterATrillionClocks.
  const ProgramRun final = rezaroRun(
      {"--format=csv", "--show", "final", "--steps", "1000000000000", "counter.zir"}, folder);
  EXPECT_EQ(final.output, crlfLines({
                              "step,address,code,a,b,carry,out,pc,in",
                              "1000000000000,3,241,0,5,0,4,1,0",
                          }));
}

// timer: OUT 0001, ADDA 0001, JNC 0001, OUT 1111, JMP 0011. a counts up every
// two clocks and wraps at clock 32; clock 33 does not jump; clock 34 lights
// all four lamps; then slots 3 and 4 alternate.
TEST_F(RezaroRun, TimerLightsAllLampsAtClock34) {
  const ProgramRun run = rezaroRun({"--format", "json", "--steps", "40", "timer.zir"}, folder);
  ASSERT_EQ(run.status, 0);
  const auto rows = jsonRows(run.output);
  // There are 40 clock rows plus the summary row; rows[k] is clock k + 1.
  ASSERT_EQ(rows.size(), 41U);
  EXPECT_EQ(rows[0].at("out"), 1);
  // Clock 2k runs ADDA, so a reads k there: rows[1] is clock 2 with a 1, and rows[29] is clock 30
  // with a 15.
  for (std::size_t k = 1; k <= 15; ++k) {
    EXPECT_EQ(rows[2 * k - 1].at("a"), static_cast<long long>(k)) << "clock " << 2 * k;
  }
  // Clock 32 wraps a from 1111 to 0000 and sets the carry, so the JNC at clock 33 falls through to
  // slot 3.
  EXPECT_EQ(rows[31].at("a"), 0);
  EXPECT_EQ(rows[31].at("carry"), 1);
  EXPECT_EQ(rows[32].at("pc"), 3);
  EXPECT_EQ(rows[32].at("carry"), 0);
  // Clock 34 runs OUT 1111, so out reads 15.
  EXPECT_EQ(rows[33].at("out"), 15);
  // From row 34 (clock 35) on, the JMP in slot 4 and the OUT in slot 3 take turns: even rows run
  // slot 4, odd rows slot 3.
  for (std::size_t row = 34; row < 40; ++row) {
    EXPECT_EQ(rows[row].at("address"), row % 2 == 0 ? 4 : 3) << "clock " << row + 1;
  }
  // The summary row: 40 clocks do not halt, and the last clock ran slot 3, which leaves pc 4.
  EXPECT_EQ(rows[40].at("halted"), 0);
  EXPECT_EQ(rows[40].at("pc"), 4);
}

// The final line alone, also after a trillion clocks: the counter's b counts
// the rounds of three clocks after clock 1, out shows the round before; the
// timer alternates from clock 34 on, so an even distance from it ends at pc 4.
TEST_F(RezaroRun, FinalLinesAfterATrillionClocks) {
  // Counter worked out: after clock 1, 999999999999 clocks remain, which is 333333333333 rounds of
  // three. That number is 5 modulo 16, so b is 0101 and out is 0100. The timer never touches b, so
  // b stays 0000.
  const std::vector<std::string> far = {"--show", "final", "--steps", "1000000000000"};
  const struct {
    const char* image;
    const char* format;
    const char* expected;
  } cases[] = {
      {"counter.zir", "text",
       "1000000000000 clocks, not halted: a 0000  b 0101  carry 0  out 0100  pc 1\r\n"},
      {"counter.zir", "json",
       R"({"halted":false,"steps":1000000000000,"a":0,"b":5,"carry":0,"out":4,"pc":1})"
       "\r\n"},
      {"timer.zir", "text",
       "1000000000000 clocks, not halted: a 0000  b 0000  carry 0  out 1111  pc 4\r\n"},
      {"timer.zir", "json",
       R"({"halted":false,"steps":1000000000000,"a":0,"b":0,"carry":0,"out":15,"pc":4})"
       "\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = far;
    arguments.insert(arguments.end(), {"--format", c.format, c.image});
    const ProgramRun run = rezaroRun(arguments, folder);
    EXPECT_EQ(run.output, c.expected) << c.image << " " << c.format;
    EXPECT_EQ(run.status, 0);
  }
  // The final line alone is the last line of the whole trace.
  for (const char* format : {"text", "json"}) {
    // With no --steps, for each format, the final-only output must be the whole trace's last line.
    // The CR LF before it makes it a whole line, not the tail of one.
    const std::string all = rezaroRun({"--format", format, "timer.zir"}, folder).output;
    const std::string last =
        rezaroRun({"--format", format, "--show", "final", "timer.zir"}, folder).output;
    EXPECT_TRUE(all.ends_with("\r\n" + last)) << format;
  }
}

// The switches change from their clocks on; a jump to its own slot halts,
// but only once no change of the switches is left.
TEST_F(RezaroRun, SwitchesAndHalting) {
  // follow.asm loops INA, OUTB, MOVBA, JMP 0000. --in gives 0101 (5) for clocks 1 to 4 and 1010
  // (10) from clock 5 on.
  folder.write("follow.asm", "INA\nOUTB\nMOVBA\nJMP 0000\n");
  const auto rows = jsonRows(
      rezaroRun({"--format", "json", "--steps", "8", "--in", "0101,1010@5", "follow.asm"}, folder)
          .output);
  ASSERT_EQ(rows.size(), 9U);
  const int ins[] = {5, 5, 5, 5, 10, 10, 10, 10};
  for (std::size_t clock = 0; clock < 8; ++clock) {
    EXPECT_EQ(rows[clock].at("in"), ins[clock]) << "clock " << clock + 1;
  }
  // Clock 5 runs INA again after the jump and reads the new 10; MOVBA copies it to b at clock 8.
  EXPECT_EQ(rows[4].at("a"), 10);
  EXPECT_EQ(rows[7].at("b"), 10);
  EXPECT_EQ(rows[6].at("out"), 5);  // OUTB at clock 6 shows b from clock 3

  // JMP 0010 jumps to its own slot 2, so with no --in the run halts after 3 clocks.
  folder.write("stay.asm", "MOVA 0011\nOUT 0101\nJMP 0010\n");
  EXPECT_EQ(rezaroRun({"--format", "json", "--show", "final", "stay.asm"}, folder).output,
            R"({"halted":true,"steps":3,"a":3,"b":0,"carry":0,"out":5,"pc":2})"
            "\r\n");
  // A switch change due at clock 10 keeps the run going until that clock. The run halts at 10
  // clocks with the same registers, since stay.asm never reads the switches.
  EXPECT_EQ(
      rezaroRun({"--show=final", "--format=json", "--in=0000,0001@10", "stay.asm"}, folder).output,
      R"({"halted":true,"steps":10,"a":3,"b":0,"carry":0,"out":5,"pc":2})"
      "\r\n");
  // --steps 0 runs no clock, so every register is still zero and the run counts as not halted.
  EXPECT_EQ(rezaroRun({"--show", "final", "--steps", "0", "stay.asm"}, folder).output,
            "0 clocks, not halted: a 0000  b 0000  carry 0  out 0000  pc 0\r\n");
}

// A pipe that nobody reads any more ends the rows: the run goes to its end at
// once instead of formatting a trillion rows for nobody.
// Output that never arrived is no completed run, in any mode.
TEST_F(RezaroRun, ClosedOutputEndsTheRunWithStatus3) {
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "Wine's pipes are not the program's own";
  }
  // StandardOutput::ClosedPipe makes every write fail. The timeout 60 prefix bounds the run if the
  // program kept going anyway.
  testing::RunOptions options = rezaroRunOptions();
  options.output = testing::StandardOutput::ClosedPipe;
  options.prefix = {testing::onPath("timeout"), "60"};
  folder.write("lamp.asm", "; check \"lamp\": after 1 out=0000\nOUT 0000\n");
  // A long trace, a check run and the help each must end with status 3 and the same one message on
  // standard error.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--steps", "1000000000000", "counter.zir"},
        std::vector<std::string>{"--check", "lamp.asm"}, std::vector<std::string>{"--help"}}) {
    SCOPED_TRACE(arguments.front());
    const ProgramRun run = runProgram(arguments, folder.path(), options);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.errors,
              "rezaro-run: standard output cannot be written (a pipe that nobody reads, or a "
              "full disk)\r\n");
  }
}

// One invocation with its expected message in English and in Japanese, each without the
// rezaro-run: prefix and the line end.
struct OptionErrorCase {
  std::vector<std::string> arguments;
  std::string english;
  std::string japanese;
};

TEST_F(RezaroRun, EveryOptionErrorIsOneLineNamingTheOptionAndItsForm) {
  const std::string steps = "0 から 1000000000000 までのクロック数";
  // "0001," leaves an empty value after the comma. In "0001,0010@1" the first value has no @ and
  // so holds from clock 1, which the second value repeats.
  const OptionErrorCase cases[] = {
      {{"--step", "5", "counter.zir"},
       "unknown option --step; the options are --steps, --in, --format, --show, --every-clock, "
       "--disassemble, --check, --checks, --report, --help and --version",
       "--step というオプションはありません。オプションは "
       "--steps、--in、--format、--show、--every-clock、--disassemble、--check、--checks、"
       "--report、--help、--version です"},
      {{"counter.zir", "--steps"},
       "--steps needs a value: a number of clocks from 0 to 1000000000000",
       "--steps の後に値が必要です: " + steps},
      {{"counter.zir", "--in"},
       "--in needs a value: BITS[@N][,BITS@N...], as 0101 or 0000,0001@5",
       "--in の後に値が必要です: BITS[@N][,BITS@N...] (例: 0101、0000,0001@5)"},
      {{"counter.zir", "--format"},
       "--format needs a value: text, json, vcd or csv",
       "--format の後に値が必要です: text、json、vcd か csv"},
      {{"counter.zir", "--show"},
       "--show needs a value: all or final",
       "--show の後に値が必要です: all か final"},
      {{"--disassemble=yes", "counter.zir"},
       "--disassemble takes no value, but was given \"yes\"",
       "--disassemble は値を取りません (\"yes\" が付いています)"},
      {{"--steps", "abc", "counter.zir"},
       "--steps \"abc\": expected a number of clocks from 0 to 1000000000000",
       "--steps \"abc\": " + steps + " を指定してください"},
      {{"--steps=1000000000001", "counter.zir"},
       "--steps \"1000000000001\": expected a number of clocks from 0 to 1000000000000",
       "--steps \"1000000000001\": " + steps + " を指定してください"},
      {{"--format", "xml", "counter.zir"},
       "--format \"xml\": expected text, json, vcd or csv",
       "--format \"xml\": text、json、vcd か csv を指定してください"},
      {{"--show", "last", "counter.zir"},
       "--show \"last\": expected all or final",
       "--show \"last\": all か final を指定してください"},
      {{"--in", "0121", "counter.zir"},
       "--in \"0121\": \"0121\" does not start with four binary digits, bit 3 first, as 0101",
       "--in \"0121\": \"0121\" が 2 進数 4 桁 (ビット 3 が先、例: 0101) で始まっていません"},
      {{"--in", "0001,", "counter.zir"},
       "--in \"0001,\": \"\" is not BITS or BITS@N, as 0101 or 0101@5",
       "--in \"0001,\": \"\" が BITS または BITS@N の形ではありません (例: 0101、0101@5)"},
      {{"--in", "0001@0", "counter.zir"},
       "--in \"0001@0\": \"0001@0\" needs a clock from 1 to 1000000000000 after the @",
       "--in \"0001@0\": \"0001@0\" の @ の後には 1 から 1000000000000 "
       "までのクロックを指定してください"},
      {{"--in", "0001@5,0010@3", "counter.zir"},
       "--in \"0001@5,0010@3\": \"0010@3\" names an earlier clock than \"0001@5\" before it; give "
       "the values in clock order",
       "--in \"0001@5,0010@3\": \"0010@3\" のクロックが前の \"0001@5\" "
       "より前です。クロックの順に並べてください"},
      {{"--in", "0001,0010@1", "counter.zir"},
       "--in \"0001,0010@1\": \"0010@1\" names the same clock as \"0001\" before it",
       "--in \"0001,0010@1\": \"0010@1\" のクロックが前の \"0001\" と同じです"},
      {{"--steps", "5"},
       "no FILE given: expected an image file or a source file",
       "FILE (イメージファイルまたはソースファイル) を指定してください"},
      {{"counter.zir", "timer.zir"},
       "only one FILE may be given, but counter.zir is followed by timer.zir",
       "FILE は 1 つだけです (counter.zir の後に timer.zir があります)"},
      {{"--check", "counter.zir", "--checks"},
       "--checks needs a value: a checks file",
       "--checks の後に値が必要です: チェックファイル"},
      {{"--check", "--report", "xml", "counter.zir"},
       "--report \"xml\": expected text, json, junit or csv",
       "--report \"xml\": text、json、junit か csv を指定してください"},
      {{"--checks", "class.checks", "counter.zir"},
       "--checks needs --check",
       "--checks は --check と一緒に指定してください"},
      {{"--check", "--steps", "5", "counter.zir"},
       "--steps cannot be used with --check",
       "--steps は --check と一緒には使えません"},
  };
  // Each case must fail before any output, with status 2 and one line on standard error. That line
  // ends in CR LF in English and in LF, through consoleBytes, in Japanese. The first argument
  // labels a failure.
  for (const OptionErrorCase& c : cases) {
    const std::string line = c.arguments.front();
    const ProgramRun english = rezaroRun(c.arguments, folder);
    EXPECT_EQ(english.errors, "rezaro-run: " + c.english + "\r\n") << line;
    EXPECT_EQ(english.output, "") << line;
    EXPECT_EQ(english.status, 2) << line;
    const ProgramRun japanese = rezaroRun(c.arguments, folder, Japanese);
    EXPECT_EQ(japanese.errors, consoleBytes("rezaro-run: " + c.japanese + "\n")) << line;
    EXPECT_EQ(japanese.status, 2) << line;
  }
}

// An image whose line `line` reads `text` instead of what the writer wrote.
std::string imageWithLine(std::size_t line, const std::string& text) {
  // Starts from an all-zero image and skips line - 1 newlines to reach the start of line `line`,
  // counted from 1. It then replaces that line's text up to its CR, so the CR LF stays. This needs
  // the CR LF lines that imageFile writes.
  std::string image = testing::imageFile(testing::AllZero, testing::DefaultTail);
  std::size_t start = 0;
  for (std::size_t i = 1; i < line; ++i) {
    start = image.find('\n', start) + 1;
  }
  return image.replace(start, image.find('\r', start) - start, text);
}

TEST_F(RezaroRun, MalformedImagesNameTheFileTheLineAndWhatBelongsThere) {
  const std::string image = testing::imageFile(testing::AllZero, testing::DefaultTail);
  const struct {
    std::string bytes;
    std::string english;
    std::string japanese;
  } cases[] = {
      {imageWithLine(21, "2"), "line 21: expected 0 or 1 (slot 2, bit 4)",
       "21 行目: 0 か 1 が必要です (スロット 2 のビット 4)"},
      {imageWithLine(130, "#true#"), "line 130: expected #TRUE# or #FALSE# (a clock line)",
       "130 行目: #TRUE# か #FALSE# が必要です (クロックの行)"},
      {imageWithLine(129, "#TRUE#"),
       "line 131: expected #FALSE#, since an earlier clock line is #TRUE#",
       "131 行目: #FALSE# が必要です (前のクロックの行がすでに #TRUE# です)"},
      {imageWithLine(131, "#FALSE#"),
       "line 131: expected #TRUE#, since one of lines 129 to 131 must be #TRUE#",
       "131 行目: #TRUE# が必要です (129 行目から 131 行目のどれか 1 つが #TRUE# です)"},
      {imageWithLine(132, "2"), "line 132: expected 0 or 1 (the beep line)",
       "132 行目: 0 か 1 が必要です (ビープの行)"},
      {image.substr(0, image.size() - 2), "line 132: expected a line end (LF or CR LF)",
       "132 行目: 行末 (LF または CR LF) が必要です"},
      {image.substr(0, 3 * 40),
       "line 41: expected, but the file ends before it (an image file has 132 lines)",
       "41 行目: ファイルがこの行の前で終わっています (イメージファイルは 132 行です)"},
      {image + "\r\n", "line 133: expected the end of the file (an image file has 132 lines)",
       "133 行目: ファイルの終わりが必要です (イメージファイルは 132 行です)"},
      {std::string(5000, '0'),
       "not an image file: longer than 4096 bytes (an image file has 132 lines)",
       "イメージファイルではありません (4096 バイトより長い。イメージファイルは 132 行です)"},
  };
  for (const auto& c : cases) {
    // The upper-case extension is still read as an image. A malformed image gives status 1, where
    // an option error gives 2.
    folder.write("bad.ZIR", c.bytes);
    const ProgramRun english = rezaroRun({"bad.ZIR"}, folder);
    EXPECT_EQ(english.errors, "rezaro-run: bad.ZIR: " + c.english + "\r\n");
    EXPECT_EQ(english.output, "");
    EXPECT_EQ(english.status, 1);
    const ProgramRun japanese = rezaroRun({"bad.ZIR"}, folder, Japanese);
    EXPECT_EQ(japanese.errors, consoleBytes("rezaro-run: bad.ZIR: " + c.japanese + "\n"));
    EXPECT_EQ(japanese.status, 1);
  }
  // LF alone, as after an edit on Linux, is an image too.
  std::string edited = testing::readFile(folder / "counter.zir");
  // Without its CRs, the counter image must run exactly as before.
  std::erase(edited, '\r');
  folder.write("edited.zir", edited);
  EXPECT_EQ(rezaroRun({"--steps", "7", "edited.zir"}, folder).output,
            rezaroRun({"--steps", "7", "counter.zir"}, folder).output);
}

TEST_F(RezaroRun, FilesThatCannotBeRead) {
  // Folders under either extension cannot be opened, like missing files.
  std::filesystem::create_directory(folder / "folder.zir");
  std::filesystem::create_directory(folder / "folder.asm");
  for (const char* name : {"missing.zir", "missing.asm", "folder.zir", "folder.asm"}) {
    const ProgramRun english = rezaroRun({name}, folder);
    EXPECT_EQ(english.errors, "rezaro-run: " + std::string(name) + " cannot be opened\r\n");
    EXPECT_EQ(english.output, "");
    EXPECT_EQ(english.status, 1);
    EXPECT_EQ(rezaroRun({name}, folder, Japanese).errors,
              consoleBytes("rezaro-run: " + std::string(name) + " を開けません\n"));
  }
  if (!testing::programIsForWindows()) {
    // /proc/self/mem opens but cannot be read from its start, so both an image name and a source
    // name report that the file cannot be read.
    std::filesystem::create_symlink("/proc/self/mem", folder / "memory.zir");
    std::filesystem::create_symlink("/proc/self/mem", folder / "memory.asm");
    for (const char* name : {"memory.zir", "memory.asm"}) {
      const ProgramRun run = rezaroRun({name}, folder);
      EXPECT_EQ(run.errors, "rezaro-run: " + std::string(name) + " cannot be read\r\n");
      EXPECT_EQ(run.status, 1);
    }
  }
}

// A source runs as rezaro would assemble it, in memory; with errors it is
// not run, and the listing is rezaro's, byte for byte.
TEST_F(RezaroRun, SourcesAssembleInMemoryAndShowRezarosListingWhenWrong) {
  folder.write("counter.asm",
               testing::readFile(std::filesystem::path(REZARO_EXAMPLES_FOLDER) / "counter.asm"));
  // An assembled source runs exactly as its image.
  EXPECT_EQ(rezaroRun({"counter.asm"}, folder).output, rezaroRun({"counter.zir"}, folder).output);
  // Warnings do not stop a run; the image's settings come from the directive.
  folder.write("warned.asm", ";@CLOCK=1 BEEP=0\nMOVAB 0001\nJNCB\n");
  // The directive line sets the image's settings. The two non-regular forms only warn and are
  // marked in the disassembly, and the run still ends with status 0.
  EXPECT_EQ(rezaroRun({"--disassemble", "warned.asm"}, folder).output,
            crlfLines({";@CLOCK=1 BEEP=0", "MOV A, B, 0001  ; non-regular immediate",
                       "JNC B           ; non-regular operand"}));
  EXPECT_EQ(rezaroRun({"warned.asm"}, folder).status, 0);

  const struct {
    const char* name;
    std::string source;
  } wrong[] = {
      {"wrong.asm", "MOVA 0021\nXYZ\nJMP 0000\n"},
      {"wrong.txt", "JMP\n"},
      // An image file under a source's name is a source, and a poor one.
      {"image.bin", testing::readFile(folder / "counter.zir")},
  };
  for (const auto& c : wrong) {
    // rezaro assembles each source in a folder of its own, so that its out.zir never lands in the
    // test folder checked below.
    TempFolder assembled;
    assembled.write(c.name, c.source);
    const ProgramRun listing = runProgram({c.name, "out.zir"}, assembled.path());
    ASSERT_GT(listing.status, 0) << c.name;
    folder.write(c.name, c.source);
    // rezaro-run must print rezaro's listing on standard output and nothing on standard error, and
    // end with status 2, whatever status above 0 rezaro gave.
    const ProgramRun run = rezaroRun({"--steps", "3", c.name}, folder);
    EXPECT_EQ(run.output, listing.output) << c.name;
    EXPECT_EQ(run.errors, "") << c.name;
    EXPECT_EQ(run.status, 2) << c.name;
  }
  // A source under an image's name is read as an image.
  folder.write("source.zir", "MOVA 0001\n");
  EXPECT_EQ(rezaroRun({"source.zir"}, folder).errors,
            "rezaro-run: source.zir: line 1: expected 0 or 1 (slot 0, bit 0)\r\n");
  // rezaro-run leaves no image in the folder; the rezaro runs above wrote theirs in folders of
  // their own.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name != "wrong.zir" && name != "out.zir" && name != "warned.zir") << name;
  }
}

TEST_F(RezaroRun, DisassemblyAssemblesBackToTheImage) {
  const ProgramRun source = rezaroRun({"--disassemble", "timer.zir"}, folder);
  // The disassembly starts with the directive line, and rezaro must assemble it back to the image
  // byte for byte.
  EXPECT_EQ(source.output, crlfLines({";@CLOCK=1 BEEP=0", "OUT 0001", "ADD A, 0001", "JNC 0001",
                                      "OUT 1111", "JMP 0011"}));
  EXPECT_EQ(source.status, 0);
  folder.write("timer.asm", source.output);
  ASSERT_EQ(runProgram({"timer.asm", "back.zir"}, folder.path()).status, 0);
  EXPECT_EQ(folder.read("back.zir"), folder.read("timer.zir"));

  // Opcode 10 in slot 1: no statement gives it.
  std::vector<std::string> bits(testing::AllZero);
  bits[0] = "10001101";  // b1: OUT 0001
  bits[1] = "11000101";  // a3
  folder.write("ten.zir", testing::imageFile(bits, testing::DefaultTail));
  const ProgramRun ten = rezaroRun({"--disassemble", "ten.zir"}, folder);
  // The disassembly still shows a statement for slot 1 and goes on. It also warns on standard
  // error, naming that slot, and a warning leaves status 0.
  EXPECT_TRUE(ten.output.starts_with("OUT 0001\r\nNOP")) << ten.output;
  EXPECT_EQ(ten.errors,
            "rezaro-run: ten.zir: this source does not assemble back to the image, since no "
            "statement gives the bytes of these slots: 1\r\n");
  EXPECT_EQ(ten.status, 0);
}

TEST_F(RezaroRun, HelpAndVersion) {
  const ProgramRun version = rezaroRun({"--version"}, folder);
  // The version line ends in CR LF, like every English text.
  EXPECT_EQ(version.output, "rezaro-run 1.0\r\n");
  EXPECT_EQ(version.status, 0);
  const ProgramRun english = rezaroRun({"--help"}, folder);
  EXPECT_TRUE(english.output.starts_with("Usage: rezaro-run [options] FILE\r\n")) << english.output;
  EXPECT_NE(english.output.find("\r\n  --in BITS[@N],...  "), std::string::npos);
  EXPECT_EQ(english.status, 0);
  const ProgramRun japanese = rezaroRun({"--help"}, folder, Japanese);
  // Under the Shift_JIS locale, the help is Shift_JIS with LF line ends.
  EXPECT_TRUE(japanese.output.starts_with(consoleBytes("使い方: rezaro-run [オプション] FILE\n")));
  // LC_ALL is looked at first, LANG last; a UTF-8 locale has UTF-8 texts.
  EXPECT_TRUE(rezaroRun({"--help"}, folder, {"LC_ALL=ja_JP.UTF-8", "LANG=C"})
                  .output.starts_with(
                      testing::underJapaneseUtf8Locale("使い方: rezaro-run [オプション] FILE\n")));
  // LC_MESSAGES=C outranks LANG, so the help is English, the same bytes as under LC_ALL=C.
  EXPECT_EQ(rezaroRun({"--help"}, folder, {"LC_MESSAGES=C", "LANG=ja_JP.UTF-8"}).output,
            english.output);
}

}  // namespace
}  // namespace rezaro
