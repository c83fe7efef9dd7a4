// The embedding API's checks: read with their lines and messages, judged on
// a program, and refused when no check line could give them.
#include <gtest/gtest.h>

#include "embed/rezaro.h"

namespace rezaro::embed {
namespace {

// examples/counter.asm: MOVB 0000, OUTB, ADDB 0001, JMP 0001.
const Program Counter{{0x70, 0x90, 0x51, 0xF1}, {Clock::Manual, true}};

TEST(EmbedChecks, ReadsAndJudgesWithTheMessagesOfRezaroRun) {
  const CheckList list = readSourceChecks(
      "; check \"counts\": in 0001 from 3; after 5 out=0001 b=0001\n"
      "MOV B, 0000\n"
      "; check \"stops\": halts within 100\n"
      "; check \"typo\": shows 0001,, 0010\n");
  ASSERT_EQ(list.checks.size(), 2U);
  const Check& counts = list.checks[0];
  EXPECT_EQ(counts.line, 1U);
  EXPECT_EQ(counts.title, "counts");
  EXPECT_EQ(counts.expectation, Expectation::After);
  EXPECT_EQ(counts.clocks, 5U);
  ASSERT_EQ(counts.schedule.size(), 1U);
  EXPECT_EQ(counts.schedule[0].fromClock, 3U);
  EXPECT_EQ(counts.state.b, 1);

  const std::optional<CheckResult> passed = evaluateCheck(counts, Counter);
  ASSERT_TRUE(passed);
  EXPECT_TRUE(passed->passed);
  EXPECT_EQ(passed->english, "");

  const std::optional<CheckResult> failed = evaluateCheck(list.checks[1], Counter);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->shortfall, CheckShortfall::RunsForEver);
  EXPECT_EQ(failed->clock, 2U);
  EXPECT_EQ(failed->period, 48U);
  EXPECT_EQ(failed->english,
            "expected a halt, actual: no halt, repeating every 48 clocks from clock 2");
  EXPECT_EQ(failed->japanese,
            "停止を期待、実際は停止しません (48 クロックごとの繰り返し、クロック 2 から)");

  ASSERT_EQ(list.errors.size(), 1U);
  const CheckLineError& error = list.errors[0];
  EXPECT_EQ(error.line, 4U);
  EXPECT_EQ(error.column, 28U);
  EXPECT_EQ(error.problem, CheckProblem::BitsExpected);
  EXPECT_EQ(error.found, ",");
  EXPECT_EQ(error.english, "expected four binary digits, bit 3 first, as 0101, found \",\"");
}

// Every message is UTF-8, whatever bytes the rejected word holds.
TEST(EmbedChecks, MessagesEscapeTheBytesOfARejectedWord) {
  const CheckList list = readSourceChecks(
      "; check \"x\": after 1 pc=\xff\n"
      "; check \"y\": after 1 out=\xc2\x9b\x83\n");
  ASSERT_EQ(list.errors.size(), 2U);
  EXPECT_EQ(list.errors[0].found, "\xff");
  EXPECT_EQ(list.errors[0].english,
            "expected an address from 0 to 15, or four binary digits, found \"\\377\"");
  EXPECT_EQ(list.errors[0].japanese,
            "pc には 0 から 15 までの 10 進数か 2 進数 4 桁が必要です (\"\\377\" があります)");
  EXPECT_NE(list.errors[1].japanese.find("\"\\302\\233\\203\""), std::string::npos)
      << list.errors[1].japanese;
}

TEST(EmbedChecks, RefusesWhatNoCheckLineGives) {
  Check check;
  check.expectation = Expectation::Within;  // no clocks
  EXPECT_FALSE(evaluateCheck(check, Counter));
  check.clocks = 10;
  check.state.out = 16;
  EXPECT_FALSE(evaluateCheck(check, Counter));
  check.state.out = 1;
  check.schedule = {{5, 1}, {3, 2}};
  EXPECT_FALSE(evaluateCheck(check, Counter));
  check.schedule = {{3, 2}, {5, 1}};
  EXPECT_TRUE(evaluateCheck(check, Counter));
  const CheckList file = readChecksFile("check \"x\": never halts\n");
  ASSERT_EQ(file.checks.size(), 1U);
  EXPECT_TRUE(evaluateCheck(file.checks[0], Counter)->passed);
}

}  // namespace
}  // namespace rezaro::embed
