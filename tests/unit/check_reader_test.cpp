/*
 * Tests the check reader. readChecksFile takes a whole checks file, and readSourceChecks picks
 * checks out of comments in assembly source. Both return the checks found plus one error per
 * refused line, giving its line, a column counted from 1, the problem and the text found there.
 * Well-formed lines are compared field by field through small helpers, and malformed lines by the
 * single error each must produce. Whole inputs are judged by which lines become checks, how lines
 * are numbered, and whether reading goes on after an error.
 */
#include "checks/check_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rezaro {

// Defined in rezaro, outside the anonymous namespace, so that gtest finds it by argument-dependent
// lookup. A failing CheckLineError then prints field by field, with the problem as its number.
void PrintTo(const CheckLineError& error, std::ostream* os) {
  *os << "{line " << error.line << ", column " << error.column << ", problem "
      << static_cast<int>(error.problem) << ", found \"" << error.found << "\"}";
}

namespace {

// The one check of a checks file that holds only `line`.
Check onlyCheck(const std::string& line) {
  // A reading error or a count other than one fails the test, while the default Check lets the
  // caller go on.
  const CheckList list = readChecksFile(line);
  EXPECT_TRUE(list.errors.empty()) << line;
  EXPECT_EQ(list.checks.size(), 1U) << line;
  return list.checks.empty() ? Check{} : list.checks.front();
}

using Changes = std::vector<std::pair<std::uint64_t, int>>;

// Flattens the input schedule into (from clock, input) pairs so it can be compared with a literal.
Changes changesOf(const Check& check) {
  Changes changes;
  for (const InputChange& change : check.schedule.changes()) {
    changes.emplace_back(change.fromClock, change.in);
  }
  return changes;
}

// Arguments follow the order out, a, b, carry, pc. An empty one means that field is not asserted.
StateAssertions asserting(std::optional<std::uint8_t> out, std::optional<std::uint8_t> a = {},
                          std::optional<std::uint8_t> b = {}, std::optional<bool> carry = {},
                          std::optional<std::uint8_t> pc = {}) {
  return {out, a, b, carry, pc};
}

struct GoodCase {
  const char* line;
  ExpectationKind kind;
  std::optional<std::uint64_t> clocks;
  StateAssertions assertions = {};
  std::vector<std::uint8_t> lampOrder = {};
  Changes schedule = {};
};

// An input with no "from" applies from clock 1, as {1, 5} shows. The colon after the title may be
// left out, pc also takes the decimal 15, and "after" accepts 0 and counts up to 10^12.
TEST(ParseCheck, ReadsEveryKindOfExpectationWithItsValues) {
  const GoodCase cases[] = {
      {R"(check "first lamp": after 1 out=0001)", ExpectationKind::After, 1, asserting(1)},
      {R"(check "x": after 0 out=0000 a=1111 b=0101 carry=1 pc=15)", ExpectationKind::After, 0,
       asserting(0, 15, 5, true, 15)},
      {R"(check "x": after 2 pc=0 a=0001)", ExpectationKind::After, 2, asserting({}, 1, {}, {}, 0)},
      // pc as four binary digits; commas and blanks around '=' are allowed
      {R"(check "x" after 34 out = 1111, pc=0100)", ExpectationKind::After, 34,
       asserting(15, {}, {}, {}, 4)},
      {R"(check "x": after 1000000000000 carry=0)", ExpectationKind::After, 1'000'000'000'000,
       asserting({}, {}, {}, false)},
      {R"(check "x": in 0101; in 0011 from 10; within 20 a=0011)",
       ExpectationKind::Within,
       20,
       asserting({}, 3),
       {},
       {{1, 5}, {10, 3}}},
      {R"(check "x": at halt)", ExpectationKind::AtHalt, {}, {}},
      {R"(check "x": at halt out=1111)", ExpectationKind::AtHalt, {}, asserting(15)},
      {R"(check "x": shows 0001, 1111)", ExpectationKind::Shows, {}, {}, {1, 15}},
      {R"(check "x": shows 0000 0001,0010 within 9)", ExpectationKind::Shows, 9, {}, {0, 1, 2}},
      {R"(check "x": halts)", ExpectationKind::Halts, {}, {}},
      {R"(check "x": halts within 20)", ExpectationKind::Halts, 20, {}},
      {R"(check "x": never halts)", ExpectationKind::NeverHalts, {}, {}},
      // the expectation may come first, keywords in any case, empty clauses
      {"CHECK \"x\": AFTER 3 OUT=0001; ; IN 1000 FROM 2;",
       ExpectationKind::After,
       3,
       asserting(1),
       {},
       {{2, 8}}},
      {"check\t\"x\"\t:\tnever\thalts", ExpectationKind::NeverHalts, {}, {}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.line);
    const Check check = onlyCheck(c.line);
    EXPECT_EQ(check.kind, c.kind);
    EXPECT_EQ(check.clocks, c.clocks);
    EXPECT_EQ(check.assertions, c.assertions);
    EXPECT_EQ(check.lampOrder, c.lampOrder);
    EXPECT_EQ(changesOf(check), c.schedule);
  }
}

TEST(ParseCheck, TitleIsEveryByteBetweenTheQuotes) {
  // Semicolons, colons and a trailing blank inside the quotes all stay in the title; only the
  // closing quote ends it.
  EXPECT_EQ(onlyCheck(R"(check "lamps; all: 4 " halts)").title, "lamps; all: 4 ");
  // Shift_JIS text whose second bytes include a backslash
  EXPECT_EQ(onlyCheck("check \"\x83\x5C\x83\x8B\" halts").title, "\x83\x5C\x83\x8B");
}

// Describes the expected error. The column counts from 1 and points at the start of the offending
// token, or one past the line's end when something is missing: 34 for the 33-character unclosed
// title. `found` holds that token's text, empty at the end of the line.
struct BadCase {
  const char* line;
  CheckProblem problem;
  std::uint64_t column;
  const char* found;
};

// Limits shown here: "after" takes 0 but refuses counts above 10^12, while "within", "halts
// within" and "from" need at least 1. Each input must start later than the one before, and two
// inputs without "from" both claim clock 1.
TEST(ParseCheck, RefusesEachMalformedLineWhereItGoesWrong) {
  const BadCase cases[] = {
      {R"(check "unclosed: after 1 out=0001)", CheckProblem::TitleNotClosed, 34, ""},
      {R"(check "": halts)", CheckProblem::TitleEmpty, 7, R"("")"},
      {R"(check "x")", CheckProblem::ExpectationMissing, 10, ""},
      {R"(check "x": in 0001)", CheckProblem::ExpectationMissing, 19, ""},
      {R"(check "x": before 3 out=0001)", CheckProblem::ClauseExpected, 12, "before"},
      {R"(check "x": = 3)", CheckProblem::ClauseExpected, 12, "="},
      {R"(check "x": halts; never halts)", CheckProblem::SecondExpectation, 19, "never"},
      {R"(check "x": after 1 out=001)", CheckProblem::BitsExpected, 24, "001"},
      {R"(check "x": after 1 out=0021)", CheckProblem::BitsExpected, 24, "0021"},
      {R"(check "x": in 10; halts)", CheckProblem::BitsExpected, 15, "10"},
      {R"(check "x": shows 0001,)", CheckProblem::BitsExpected, 23, ""},
      {R"(check "x": after out=0001)", CheckProblem::ClocksExpected, 18, "out"},
      {R"(check "x": after 1000000000001 out=0001)", CheckProblem::ClocksExpected, 18,
       "1000000000001"},
      {R"(check "x": after -1 out=0001)", CheckProblem::ClocksExpected, 18, "-"},
      {R"(check "x": within 0 out=0001)", CheckProblem::ClockExpected, 19, "0"},
      {R"(check "x": halts within 0)", CheckProblem::ClockExpected, 25, "0"},
      {R"(check "x": in 0001 from 0; halts)", CheckProblem::ClockExpected, 25, "0"},
      {R"(check "x": at 5 out=0001)", CheckProblem::HaltExpected, 15, "5"},
      {R"(check "x": never stops)", CheckProblem::HaltsExpected, 18, "stops"},
      {R"(check "x": after 5)", CheckProblem::AssertionExpected, 19, ""},
      {R"(check "x": after 5 in=0001)", CheckProblem::AssertionExpected, 20, "in"},
      {R"(check "x": at halt out=0001, )", CheckProblem::AssertionExpected, 30, ""},
      {R"(check "x": after 5 out=0001 out=0010)", CheckProblem::AssertionRepeated, 29, "out"},
      {R"(check "x": after 5 carry=1 CARRY=1)", CheckProblem::AssertionRepeated, 28, "CARRY"},
      {R"(check "x": after 5 out 0001)", CheckProblem::EqualsExpected, 24, "0001"},
      {R"(check "x": after 5 carry=2)", CheckProblem::CarryExpected, 26, "2"},
      {R"(check "x": after 5 pc=16)", CheckProblem::AddressExpected, 23, "16"},
      {R"(check "x": after 5 pc=0012)", CheckProblem::AddressExpected, 23, "0012"},
      {R"(check "x": after 5 pc=012)", CheckProblem::AddressExpected, 23, "012"},
      {R"(check "x": after 5 out=0001 in 0001)", CheckProblem::ClauseEndExpected, 29, "in"},
      {R"(check "x": at halt within 3)", CheckProblem::ClauseEndExpected, 20, "within"},
      {R"(check "x": halts within 3 4)", CheckProblem::ClauseEndExpected, 27, "4"},
      {R"(check "x": in 0001 from 5; in 0010 from 3; halts)", CheckProblem::InputOutOfOrder, 28,
       "in"},
      {R"(check "x": in 0001; in 0010; halts)", CheckProblem::InputRepeated, 21, "in"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.line);
    const CheckList list = readChecksFile(c.line);
    ASSERT_EQ(list.errors.size(), 1U);
    EXPECT_TRUE(list.checks.empty());
    EXPECT_EQ(list.errors[0], (CheckLineError{1, c.column, c.problem, c.found}));
  }
}

TEST(ReadSourceChecks, OnlyCommentsThatOpenAQuotedTitleAreChecks) {
  const std::string source =
      "; check the carry before the jump\n"
      ";checking \"x\": halts\n"
      "; check: \"x\" halts\n"
      "; a check \"x\" halts\n"
      ";;check \"x\" halts\n"
      "  ;  Check \"mine\": halts\n";
  const CheckList list = readSourceChecks(source);
  EXPECT_TRUE(list.errors.empty());
  ASSERT_EQ(list.checks.size(), 1U);
  EXPECT_EQ(list.checks[0].title, "mine");
  EXPECT_EQ(list.checks[0].line, 6U);
}

TEST(ReadSourceChecks, CountsLinesAsTheAssemblerDoes) {
  // CR LF line ends, a CR inside a word, a lone CR that ends no line, and
  // a Ctrl-Z that ends the source.
  const std::string source =
      ";@CLOCK=1\r\n"
      "  MOV B, 0000\r\n"
      "; check \"one\": after 1 b=0000\r\n"
      "; che\rck \"two\":\r halts\r\n"
      "\r\n"
      "; check \"three\": after 1 out=00x1\n"
      "\x1A; check \"gone\": halts\n";
  const CheckList list = readSourceChecks(source);
  ASSERT_EQ(list.checks.size(), 2U);
  EXPECT_EQ(list.checks[0].title, "one");
  EXPECT_EQ(list.checks[0].line, 3U);
  EXPECT_EQ(list.checks[1].title, "two");
  EXPECT_EQ(list.checks[1].line, 4U);
  ASSERT_EQ(list.errors.size(), 1U);
  EXPECT_EQ(list.errors[0], (CheckLineError{6, 30, CheckProblem::BitsExpected, "00x1"}));
}

TEST(ReadSourceChecks, RefusesACheckBehindAStatementAndReadsOnAfterAnError) {
  const std::string source =
      "OUT 0001 ; check \"x\": after 1 out=0001\n"
      "; check \"y\": never\n"
      ", ; check \"z\": halts\n";
  const CheckList list = readSourceChecks(source);
  ASSERT_EQ(list.errors.size(), 2U);
  EXPECT_EQ(list.errors[0], (CheckLineError{1, 1, CheckProblem::OwnLineExpected, "OUT"}));
  EXPECT_EQ(list.errors[1], (CheckLineError{2, 19, CheckProblem::HaltsExpected, ""}));
  ASSERT_EQ(list.checks.size(), 1U);
  EXPECT_EQ(list.checks[0].line, 3U);
}

TEST(ReadChecksFile, TakesChecksWithOrWithoutTheSemicolonAndRefusesOtherLines) {
  // Blank lines and plain comment lines are skipped. "check" lines are taken with or without a
  // leading ';' and blanks, numbered 3 and 4 counting the first line as 1. Any other line is
  // refused at column 1 with its first word.
  const std::string file =
      "\xEF\xBB\xBF; checks for the timer\r\n"
      "\r\n"
      "check \"a\": halts\r\n"
      "  ; check \"b\": never halts\r\n"
      "; check the lamps by hand\r\n"
      "check the lamps\r\n"
      "after 1 out=0001\r\n";
  const CheckList list = readChecksFile(file);
  ASSERT_EQ(list.checks.size(), 2U);
  EXPECT_EQ(list.checks[0].line, 3U);
  EXPECT_EQ(list.checks[1].line, 4U);
  ASSERT_EQ(list.errors.size(), 2U);
  EXPECT_EQ(list.errors[0], (CheckLineError{6, 1, CheckProblem::CheckLineExpected, "check"}));
  EXPECT_EQ(list.errors[1], (CheckLineError{7, 1, CheckProblem::CheckLineExpected, "after"}));
}

}  // namespace
}  // namespace rezaro
