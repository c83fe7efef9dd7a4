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
  // The line is the 1-based line of the source, not the check's index.
  EXPECT_EQ(counts.line, 1U);
  EXPECT_EQ(counts.title, "counts");
  EXPECT_EQ(counts.expectation, Expectation::After);
  EXPECT_EQ(counts.clocks, 5U);
  ASSERT_EQ(counts.schedule.size(), 1U);
  // "in 0001 from 3" gives one switch entry starting at clock 3.
  EXPECT_EQ(counts.schedule[0].fromClock, 3U);
  EXPECT_EQ(counts.state.b, 1);

  // evaluateCheck returns an empty optional only for a check no line could give. A pass carries an
  // empty English message.
  const std::optional<CheckResult> passed = evaluateCheck(counts, Counter);
  ASSERT_TRUE(passed);
  EXPECT_TRUE(passed->passed);
  EXPECT_EQ(passed->english, "");

  // "halts within 100" fails as RunsForEver. The loop of OUTB, ADDB and JMP runs three statements
  // for each of 16 values of B, so the state repeats every 48 clocks from clock 2, well inside
  // 100.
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
  // Counting from 1, "shows" starts at column 17 and "0001" takes columns 23 to 26. The comma at
  // 27 is accepted and the second comma at 28 is rejected.
  EXPECT_EQ(error.column, 28U);
  EXPECT_EQ(error.problem, CheckProblem::BitsExpected);
  EXPECT_EQ(error.found, ",");
  EXPECT_EQ(error.english, "expected four binary digits, bit 3 first, as 0101, found \",\"");
}

TEST(EmbedChecks, SayWhatEachExpectsInBothLanguages) {
  // Each clause list is read as the only check of a one-line source, and both descriptions are
  // compared. "in 0101" without from starts at clock 1, and "at halt" with nothing after it means
  // the machine halts.
  const struct {
    const char* clauses;
    const char* english;
    const char* japanese;
  } cases[] = {
      {"after 34 out=1111 pc=4", "after clock 34: out=1111 pc=4",
       "クロック 34 の後に out=1111 pc=4"},
      {"in 0101; in 0011 from 10; within 20 a=0011 carry=1",
       "within 20 clocks: a=0011 carry=1 (switches: 0101 from clock 1, 0011 from clock 10)",
       "20 クロック以内に a=0011 carry=1 (スイッチ: 0101 (クロック 1 から)、0011 (クロック 10 "
       "から))"},
      {"at halt out=1111", "at the halt: out=1111", "停止したときに out=1111"},
      {"at halt", "the machine halts", "停止する"},
      {"halts within 20", "the machine halts within 20 clocks", "20 クロック以内に停止する"},
      {"never halts", "the machine never halts", "停止しない"},
      {"shows 0001, 1111", "the lamps show 0001, 1111 in this order",
       "ランプが 0001、1111 の順に変わる"},
      {"shows 0001 within 9", "within 9 clocks, the lamps show 0001 in this order",
       "9 クロック以内に、ランプが 0001 の順に変わる"},
  };
  for (const auto& c : cases) {
    const CheckList list = readSourceChecks(std::string("; check \"t\": ") + c.clauses + "\n");
    ASSERT_EQ(list.checks.size(), 1U) << c.clauses;
    EXPECT_EQ(list.checks[0].english, c.english);
    EXPECT_EQ(list.checks[0].japanese, c.japanese);
  }
}

// Every message is UTF-8, whatever bytes the rejected word holds.
TEST(EmbedChecks, MessagesEscapeTheBytesOfARejectedWord) {
  // The first line puts byte 0xFF after pc=. The second puts C2 9B (a UTF-8 C1 control) and 0x83
  // after out=.
  const CheckList list = readSourceChecks(
      "; check \"x\": after 1 pc=\xff\n"
      "; check \"y\": after 1 out=\xc2\x9b\x83\n");
  ASSERT_EQ(list.errors.size(), 2U);
  // found keeps the raw bytes, while the messages replace them with octal escapes, so 0xFF becomes
  // \377 and the messages stay UTF-8.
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
  // Within without a clock count is refused, as are an out value of 16 that four bits cannot hold
  // and switch entries out of clock order.
  check.expectation = Expectation::Within;  // no clocks
  EXPECT_FALSE(evaluateCheck(check, Counter));
  check.clocks = 10;
  check.state.out = 16;
  EXPECT_FALSE(evaluateCheck(check, Counter));
  check.state.out = 1;
  check.schedule = {{5, 1}, {3, 2}};
  EXPECT_FALSE(evaluateCheck(check, Counter));
  // The same entries in ascending clock order are accepted.
  check.schedule = {{3, 2}, {5, 1}};
  EXPECT_TRUE(evaluateCheck(check, Counter));
  // Lines of a checks file have no leading ';'.
  const CheckList file = readChecksFile("check \"x\": never halts\n");
  ASSERT_EQ(file.checks.size(), 1U);
  EXPECT_TRUE(evaluateCheck(file.checks[0], Counter)->passed);
}

}  // namespace
}  // namespace rezaro::embed
