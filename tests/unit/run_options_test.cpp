/*
 * Tests readRunnerOptions through helpers that put a program name before the given words. Accepted
 * lines are checked field by field in the returned RunnerOptions. Refused lines are checked
 * through OptionError, whose fields name the problem, the option, its value, the piece of an --in
 * value at fault and the earlier piece it clashes with. The cases cover defaults, both value
 * spellings, --in schedules, --check mode, the double dash, and help and version.
 */
#include "runner/run_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rezaro {
namespace {

// The words are string literals, so any view the result keeps into an argument stays valid after
// this local vector is gone.
std::variant<RunnerOptions, OptionError> readWords(const std::vector<const char*>& words) {
  std::vector<const char*> arguments = {"rezaro-run"};
  arguments.insert(arguments.end(), words.begin(), words.end());
  return readRunnerOptions(static_cast<int>(arguments.size()), arguments.data());
}

// If the line is refused, this records a failure naming the first word and returns default
// options, so the caller's later checks still run and fail on their own.
RunnerOptions accepted(const std::vector<const char*>& words) {
  const auto read = readWords(words);
  EXPECT_TRUE(std::holds_alternative<RunnerOptions>(read)) << words.front();
  return std::holds_alternative<RunnerOptions>(read) ? std::get<RunnerOptions>(read)
                                                     : RunnerOptions{};
}

// Flattens the schedule into (fromClock, in) pairs so that whole schedules compare in one
// EXPECT_EQ.
std::vector<std::pair<std::uint64_t, int>> changesOf(const RunnerOptions& options) {
  std::vector<std::pair<std::uint64_t, int>> changes;
  for (const InputChange& change : options.schedule.changes()) {
    changes.emplace_back(change.fromClock, change.in);
  }
  return changes;
}

// With only a file, every default shows: the Run action, 100 clocks, an empty schedule, a text
// trace of all rows and SkipRepeats stepping.
TEST(RunOptions, AFileAloneRunsAHundredClocksOfEveryRowInText) {
  const RunnerOptions options = accepted({"prog.zir"});
  EXPECT_EQ(options.action, RunnerAction::Run);
  EXPECT_EQ(options.steps, 100U);
  EXPECT_TRUE(options.schedule.changes().empty());
  EXPECT_EQ(options.format, TraceFormat::Text);
  EXPECT_EQ(options.show, TraceShow::All);
  EXPECT_EQ(options.stepping, Stepping::SkipRepeats);
  EXPECT_EQ(options.file, "prog.zir");
}

// Options and the file may come in any order, and a value is either the next word or follows '='.
// A repeated option keeps its last value, so --steps 0 gives way to 1000000000000, the largest
// count the refused cases allow.
TEST(RunOptions, ValuesFollowTheirOptionOrAnEqualsSignAndTheLastOneCounts) {
  const RunnerOptions options =
      accepted({"--steps", "0", "--format=json", "prog.asm", "--show", "final",
                "--steps=1000000000000", "--every-clock", "--disassemble"});
  EXPECT_EQ(options.steps, 1'000'000'000'000U);
  EXPECT_EQ(options.format, TraceFormat::Json);
  EXPECT_EQ(options.show, TraceShow::Final);
  EXPECT_EQ(options.stepping, Stepping::EveryClock);
  EXPECT_EQ(options.action, RunnerAction::Disassemble);
  EXPECT_EQ(options.file, "prog.asm");
  EXPECT_EQ(accepted({"--format", "json", "--format", "text", "a.zir"}).format, TraceFormat::Text);
  EXPECT_EQ(accepted({"--format=vcd", "a.zir"}).format, TraceFormat::Vcd);
  EXPECT_EQ(accepted({"--format", "csv", "a.zir"}).format, TraceFormat::Csv);
  EXPECT_EQ(accepted({"--check", "--report=junit", "a.zir"}).report, ReportFormat::Junit);
  EXPECT_EQ(accepted({"--check", "--report", "csv", "a.zir"}).report, ReportFormat::Csv);
}

TEST(RunOptions, InputValuesHoldFromTheirClockOn) {
  using Changes = std::vector<std::pair<std::uint64_t, int>>;
  // A bare value holds from clock 1, and '@n' names the clock. The four digits are binary with the
  // first highest: 0101 is 5, 1000 is 8 and 1111 is 15.
  EXPECT_EQ(changesOf(accepted({"--in", "0101", "a.zir"})), (Changes{{1, 5}}));
  EXPECT_EQ(changesOf(accepted({"--in=1000@3", "a.zir"})), (Changes{{3, 8}}));
  // Commas separate changes, whose clocks rise; 1000000000000 is still a valid clock.
  EXPECT_EQ(changesOf(accepted({"--in", "0000,0001@5,1111@1000000000000", "a.zir"})),
            (Changes{{1, 0}, {5, 1}, {1'000'000'000'000, 15}}));
  // The last --in replaces the whole schedule.
  EXPECT_EQ(changesOf(accepted({"--in", "0001,0010@2", "--in", "0011@4", "a.zir"})),
            (Changes{{4, 3}}));
}

// --check collects every file word, before or after it, in the order given. checksFile stays unset
// unless --checks names one, and the report defaults to text.
TEST(RunOptions, CheckTakesEveryFileInOrderAChecksFileAndAReportFormat) {
  const RunnerOptions plain = accepted({"b.asm", "--check", "a.zir"});
  EXPECT_EQ(plain.action, RunnerAction::Check);
  EXPECT_EQ(plain.files, (std::vector<std::string_view>{"b.asm", "a.zir"}));
  EXPECT_FALSE(plain.checksFile);
  EXPECT_EQ(plain.report, ReportFormat::Text);
  // After '--', a word starting with '-' is read as a file, even in check mode.
  const RunnerOptions options =
      accepted({"--report=json", "--checks", "class.checks", "--check", "--", "-x.asm"});
  EXPECT_EQ(options.files, (std::vector<std::string_view>{"-x.asm"}));
  EXPECT_EQ(options.checksFile, "class.checks");
  EXPECT_EQ(options.report, ReportFormat::Json);
}

// A lone '-' is a file with or without '--' before it.
TEST(RunOptions, DoubleDashEndsTheOptions) {
  EXPECT_EQ(accepted({"--", "--steps"}).file, "--steps");
  EXPECT_EQ(accepted({"--", "-"}).file, "-");
  EXPECT_EQ(accepted({"-"}).file, "-");
}

// Reading stops at --help or --version, so later words are never examined, even an unknown option
// or a second file. Words before them are still read, which is why --nonsense before --help is
// refused.
TEST(RunOptions, HelpAndVersionEndTheReadingWhereTheyStand) {
  EXPECT_EQ(accepted({"--help"}).action, RunnerAction::Help);
  EXPECT_EQ(accepted({"a.zir", "--version", "--nonsense", "b.zir"}).action, RunnerAction::Version);
  EXPECT_TRUE(std::holds_alternative<OptionError>(readWords({"--nonsense", "--help"})));
}

// One refused line and the OptionError it must produce, where an empty string expects an empty
// field. part is the piece of an --in value at fault and earlier is the piece it conflicts with.
struct RefusedCase {
  std::vector<const char*> words;
  OptionProblem problem;
  const char* option;
  const char* value;
  const char* part;
  const char* earlier;
};

TEST(RunOptions, RefusesEachWrongCommandLineNamingWhatIsWrong) {
  // Unknown options are named whole, with any '=' value included, and no abbreviation is accepted.
  // Steps and clocks above 1000000000000 are refused, and so are values that are not plain
  // decimal, such as -1, empty or 1e6. A bare --in piece counts as clock 1, so 0001,0010@1 repeats
  // clock 1. --checks and --report need --check, while --steps and --disassemble are refused
  // alongside it.
  const RefusedCase cases[] = {
      {{}, OptionProblem::NoFile, "", "", "", ""},
      {{"--steps", "5"}, OptionProblem::NoFile, "", "", "", ""},
      {{"a.zir", "b.zir"}, OptionProblem::SecondFile, "", "b.zir", "a.zir", ""},
      {{"--", "a.zir", "--help"}, OptionProblem::SecondFile, "", "--help", "a.zir", ""},
      {{"--step", "5", "a.zir"}, OptionProblem::UnknownOption, "--step", "", "", ""},
      {{"-h", "a.zir"}, OptionProblem::UnknownOption, "-h", "", "", ""},
      {{"--stepsx=5", "a.zir"}, OptionProblem::UnknownOption, "--stepsx=5", "", "", ""},
      {{"a.zir", "--steps"}, OptionProblem::ValueMissing, "--steps", "", "", ""},
      {{"a.zir", "--in"}, OptionProblem::ValueMissing, "--in", "", "", ""},
      {{"--help=yes"}, OptionProblem::ValueUnexpected, "--help", "yes", "", ""},
      {{"--every-clock=", "a.zir"}, OptionProblem::ValueUnexpected, "--every-clock", "", "", ""},
      {{"--steps", "-1", "a.zir"}, OptionProblem::Steps, "--steps", "-1", "", ""},
      {{"--steps", "", "a.zir"}, OptionProblem::Steps, "--steps", "", "", ""},
      {{"--steps", "1e6", "a.zir"}, OptionProblem::Steps, "--steps", "1e6", "", ""},
      {{"--steps", "1000000000001", "a.zir"},
       OptionProblem::Steps,
       "--steps",
       "1000000000001",
       "",
       ""},
      {{"--steps=99999999999999999999999", "a.zir"},
       OptionProblem::Steps,
       "--steps",
       "99999999999999999999999",
       "",
       ""},
      {{"--format", "JSON", "a.zir"}, OptionProblem::Format, "--format", "JSON", "", ""},
      {{"--show=last", "a.zir"}, OptionProblem::Show, "--show", "last", "", ""},
      {{"--in", "", "a.zir"}, OptionProblem::InShape, "--in", "", "", ""},
      {{"--in", "0001,", "a.zir"}, OptionProblem::InShape, "--in", "0001,", "", "0001"},
      {{"--in", "00011", "a.zir"}, OptionProblem::InShape, "--in", "00011", "00011", ""},
      {{"--in", "001", "a.zir"}, OptionProblem::InDigits, "--in", "001", "001", ""},
      {{"--in", "0021@2", "a.zir"}, OptionProblem::InDigits, "--in", "0021@2", "0021@2", ""},
      {{"--in", "5", "a.zir"}, OptionProblem::InDigits, "--in", "5", "5", ""},
      {{"--in", "0001@0", "a.zir"}, OptionProblem::InClock, "--in", "0001@0", "0001@0", ""},
      {{"--in", "0001@", "a.zir"}, OptionProblem::InClock, "--in", "0001@", "0001@", ""},
      {{"--in", "0001@x", "a.zir"}, OptionProblem::InClock, "--in", "0001@x", "0001@x", ""},
      {{"--in", "0001@1000000000001", "a.zir"},
       OptionProblem::InClock,
       "--in",
       "0001@1000000000001",
       "0001@1000000000001",
       ""},
      {{"--in", "0001@5,0010@3", "a.zir"},
       OptionProblem::InOrder,
       "--in",
       "0001@5,0010@3",
       "0010@3",
       "0001@5"},
      {{"--in", "0001@5,0010", "a.zir"},
       OptionProblem::InOrder,
       "--in",
       "0001@5,0010",
       "0010",
       "0001@5"},
      {{"--in", "0001,0010@1", "a.zir"},
       OptionProblem::InRepeated,
       "--in",
       "0001,0010@1",
       "0010@1",
       "0001"},
      {{"--in", "0001@7,0000@8,0010@8", "a.zir"},
       OptionProblem::InRepeated,
       "--in",
       "0001@7,0000@8,0010@8",
       "0010@8",
       "0000@8"},
      {{"--check"}, OptionProblem::NoFile, "", "", "", ""},
      {{"--check", "a.asm", "--checks"}, OptionProblem::ValueMissing, "--checks", "", "", ""},
      {{"--check", "--report=xml", "a.asm"}, OptionProblem::Report, "--report", "xml", "", ""},
      {{"--checks", "c.txt", "a.asm", "b.asm"}, OptionProblem::NeedsCheck, "--checks", "", "", ""},
      {{"a.asm", "--report", "json"}, OptionProblem::NeedsCheck, "--report", "", "", ""},
      {{"a.asm", "--check", "--steps", "5"}, OptionProblem::NotWithCheck, "--steps", "", "", ""},
      {{"--disassemble", "--check", "a.asm"},
       OptionProblem::NotWithCheck,
       "--disassemble",
       "",
       "",
       ""},
  };
  for (const RefusedCase& c : cases) {
    // The first word, or "(nothing)" for an empty line, labels each failure.
    const std::string line = c.words.empty() ? "(nothing)" : c.words.front();
    const auto read = readWords(c.words);
    // ASSERT leaves the test at an accepted line, since std::get on the wrong alternative would
    // throw.
    ASSERT_TRUE(std::holds_alternative<OptionError>(read)) << line;
    const OptionError& error = std::get<OptionError>(read);
    EXPECT_EQ(error.problem, c.problem) << line;
    EXPECT_EQ(error.option, c.option) << line;
    EXPECT_EQ(error.value, c.value) << line;
    EXPECT_EQ(error.part, c.part) << line;
    EXPECT_EQ(error.earlier, c.earlier) << line;
  }
}

}  // namespace
}  // namespace rezaro
