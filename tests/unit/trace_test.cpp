/*
 * Checks how TraceWriter turns a run of the Processor into text or JSON lines. traceOf wires the
 * pieces in order: the writer writes through an OutputBuffer into a CapturedSink, writes its
 * header with the switches of clock 1, watches each clock as the plan's observer, and finally
 * writes the end line from the run's result. Expected output is built with crlfLines, so every
 * line, the last included, ends in CR LF.
 */
#include "runner/trace.h"

#include <gtest/gtest.h>

#include <string>

namespace rezaro {
namespace {

class CapturedSink final : public ConsoleSink {
 public:
  void write(const char* bytes, std::size_t size) override { bytes_.append(bytes, size); }
  std::string bytes_;
};

// The lines of a run of `codes`, as the trace writes them.
std::string traceOf(const ProgramCodes& codes, TraceStyle style, std::uint64_t steps,
                    const InputSchedule& schedule = {}) {
  CapturedSink sink;
  {
    OutputBuffer output(sink, false);
    TraceWriter writer(output, style, ProgramImage{codes, {}}, steps);
    writer.writeHeader(schedule.inputAt(1));
    // With the writer as observer it gets each clock of the run; clocks caps the run at `steps`,
    // and a halt can end it sooner.
    ExecutionPlan plan;
    plan.clocks = steps;
    plan.observer = &writer;
    writer.writeEnd(Processor(codes).run(schedule, plan));
  }
  return sink.bytes_;
}

// Each line gets "\r\n" after it, so an empty list gives an empty string.
std::string crlfLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) {
    text.append(line).append("\r\n");
  }
  return text;
}

// IN A, ADD A 1111, JNC 0000, OUT 0101, JMP 0100: loops until the switches
// make the sum carry, then halts.
constexpr ProgramCodes CarryThenHalt = {0x20, 0x0F, 0xE0, 0xB5, 0xF4};
// MOVA 0011, OUT 0101, JMP 0010: halts on its third clock.
constexpr ProgramCodes Halting = {0x33, 0xB5, 0xF2};

TEST(Trace, TextIsATableOfAClockARowAndAFinalLine) {
  InputSchedule schedule;
  // add returns false when it takes the change; from clock 4 the switches read 0001.
  ASSERT_FALSE(schedule.add(4, 0b0001));
  // Clocks 1 to 3 read 0000, so the sum is 1111 with no carry and JNC loops back. At clock 4, IN A
  // reads 0001, and 0001 + 1111 carries to 0000. JNC then falls through, OUT shows 0101, and JMP
  // 0100 jumps to itself, which halts at clock 8.
  EXPECT_EQ(traceOf(CarryThenHalt, {TraceFormat::Text, false}, 20, schedule),
            crlfLines({
                "step  addr  code  statement       a     b     carry  out   pc  in",
                "   1     0  20    IN A            0000  0000  0      0000   1  0000",
                "   2     1  0f    ADD A, 1111     1111  0000  0      0000   2  0000",
                "   3     2  e0    JNC 0000        1111  0000  0      0000   0  0000",
                "   4     0  20    IN A            0001  0000  0      0000   1  0001",
                "   5     1  0f    ADD A, 1111     0000  0000  1      0000   2  0001",
                "   6     2  e0    JNC 0000        0000  0000  0      0000   3  0001",
                "   7     3  b5    OUT 0101        0000  0000  0      0101   4  0001",
                "   8     4  f4    JMP 0100        0000  0000  0      0101   4  0001",
                "8 clocks, halted: a 0000  b 0000  carry 0  out 0101  pc 4",
            }));
}

TEST(Trace, JsonIsAnObjectALineWithTheSwitchesAndTheHalt) {
  InputSchedule schedule;
  ASSERT_FALSE(schedule.add(2, 0b0110));
  // The run is allowed 100 clocks but halts at 3, and only the halt object follows the clock
  // lines. The `in` field shows 6 from clock 2 on.
  EXPECT_EQ(traceOf(Halting, {TraceFormat::Json, false}, 100, schedule),
            crlfLines({
                R"({"step":1,"address":0,"code":51,"a":3,"b":0,"carry":0,"out":0,"pc":1,"in":0})",
                R"({"step":2,"address":1,"code":181,"a":3,"b":0,"carry":0,"out":5,"pc":2,"in":6})",
                R"({"step":3,"address":2,"code":242,"a":3,"b":0,"carry":0,"out":5,"pc":2,"in":6})",
                R"({"halted":true,"steps":3,"a":3,"b":0,"carry":0,"out":5,"pc":2})",
            }));
}

// The step column is as wide as the largest step of the run; the lamps stand
// beside the digits of `out`, bit 3 on the left; a clock without a statement
// says so.
TEST(Trace, LampsOpcodesWithoutStatementAndWideStepColumn) {
  constexpr ProgramCodes Unwritable = {0xA5, 0xF1, 0xF1};
  // 10^12 has 13 digits, so the step column is 13 wide. Out 0101 shows as ○●○●, and JMP 0001 at
  // slot 1 jumps to itself, which halts at clock 2.
  EXPECT_EQ(traceOf(Unwritable, {TraceFormat::Text, true}, 1'000'000'000'000),
            crlfLines({
                "         step  addr  code  statement       a     b     carry  out        pc  in",
                "            1     0  a5    (no statement)  0000  0000  0      0101 ○●○●   1  0000",
                "            2     1  f1    JMP 0001        0000  0000  0      0101 ○●○●   1  0000",
                "2 clocks, halted: a 0000  b 0000  carry 0  out 0101 ○●○●  pc 1",
            }));
  // With zero clocks only the heading and a "0 clocks, not halted" line appear, holding the state
  // before any clock.
  EXPECT_EQ(traceOf(Halting, {TraceFormat::Text, false}, 0),
            crlfLines({
                "step  addr  code  statement       a     b     carry  out   pc  in",
                "0 clocks, not halted: a 0000  b 0000  carry 0  out 0000  pc 0",
            }));
  // One clock gives the singular "clock" and shows A already loaded with 0011.
  EXPECT_TRUE(
      traceOf(Halting, {TraceFormat::Text, false}, 1)
          .ends_with("\r\n1 clock, not halted: a 0011  b 0000  carry 0  out 0000  pc 1\r\n"));
}

}  // namespace
}  // namespace rezaro
