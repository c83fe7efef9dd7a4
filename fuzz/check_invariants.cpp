/*
 * Tests the check reader and the check evaluator against rules that must hold for any input bytes,
 * and returns the first broken rule as text, or an empty text when all hold. checkCheckReaders
 * feeds the same text, each line made a comment, to readSourceChecks and readChecksFile, then
 * checks that their lists match and that every refusal and check points into that text.
 * checkCheckSpellings writes each check back in a spelling picked by a Choices generator seeded
 * from the bytes, and reads it again. checkCheckEvaluator compares evaluateCheck with judge, which
 * steps modelClock one clock at a time through a Run.
 */
#include "check_invariants.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "checks/check_evaluator.h"
#include "checks/check_reader.h"
#include "processor_model.h"

namespace rezaro::fuzz {

namespace {

// linesOf keeps only the bytes before the first of these, so refusals are measured against the
// same cut text the readers saw.
constexpr char CtrlZ = 0x1A;

// The problem is printed as its integer value, and the found word is printed between quotes, so an
// empty word still shows as "".
std::string describe(const CheckLineError& error) {
  return "line " + std::to_string(error.line) + " column " + std::to_string(error.column) +
         " problem " + std::to_string(static_cast<int>(error.problem)) + " found \"" + error.found +
         "\"";
}

bool sameCheck(const Check& left, const Check& right) {
  const auto changes = [](const Check& check) {
    std::vector<std::pair<std::uint64_t, int>> list;
    for (const InputChange& change : check.schedule.changes()) {
      list.emplace_back(change.fromClock, change.in);
    }
    return list;
  };
  return left.title == right.title && changes(left) == changes(right) && left.kind == right.kind &&
         left.clocks == right.clocks && left.assertions == right.assertions &&
         left.lampOrder == right.lampOrder;
}

// Checks the count first, then the checks pair by pair in order, with line compared here as well,
// then the refusal lists as whole vectors; the first disagreement found is the one reported.
std::string compareLists(const CheckList& source, const CheckList& file) {
  if (source.checks.size() != file.checks.size()) {
    return "the readers found " + std::to_string(source.checks.size()) + " and " +
           std::to_string(file.checks.size()) + " checks";
  }
  for (std::size_t at = 0; at < source.checks.size(); ++at) {
    if (!sameCheck(source.checks[at], file.checks[at]) ||
        source.checks[at].line != file.checks[at].line) {
      return "the readers differ on the check of line " + std::to_string(source.checks[at].line);
    }
  }
  if (source.errors != file.errors) {
    return "the readers refuse different lines";
  }
  return {};
}

// The lines as the readers see them: up to a Ctrl-Z, carriage returns
// dropped, each cut to the longest line kept.
std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines(1);
  for (const char byte : text.substr(0, text.find(CtrlZ))) {
    if (byte == '\n') {
      lines.emplace_back();
    } else if (byte != '\r' && lines.back().size() < CheckLineReader::LongestLine) {
      lines.back() += byte;
    }
  }
  return lines;
}

// Lines and columns count from 1. A column may be one past the end of its line (size + 1), which
// names the end of the line; there the word must be empty.
std::string checkRefusal(const CheckLineError& error, const std::vector<std::string>& lines) {
  if (error.line < 1 || error.line > lines.size()) {
    return "a refusal names no line of the text: " + describe(error);
  }
  const std::string& line = lines[error.line - 1];
  if (error.column < 1 || error.column > line.size() + 1) {
    return "a refusal's column lies outside its line: " + describe(error);
  }
  // rest is the line from the named column on. The word must be its prefix, and it may be empty
  // only where rest is empty. For line "check x" and column 7, rest is "x": "x" passes, while ""
  // and "y" fail.
  const std::string_view rest = std::string_view(line).substr(error.column - 1);
  if (!rest.starts_with(error.found) || error.found.empty() != rest.empty()) {
    return "a refusal's word is not the one at its column: " + describe(error);
  }
  // A word that began with a blank would mean the column was put before the blanks rather than on
  // the word.
  if (error.found.starts_with(' ') || error.found.starts_with('\t')) {
    return "a refusal's word starts with a blank: " + describe(error);
  }
  return {};
}

// ---- Writing a check back in another spelling ----

// Chooses among the spellings, a few bits at a time.
class Choices {
 public:
  // Each call advances the 64-bit state by one multiply-and-add step and reduces its upper bits
  // modulo count, giving 0..count-1. The same seed always gives the same series of choices, so a
  // failing input spells its checks the same way again.
  explicit Choices(std::uint64_t seed) : bits_(seed) {}
  unsigned next(unsigned count) {
    bits_ = bits_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>((bits_ >> 33) % count);
  }

 private:
  std::uint64_t bits_;
};

// Style 0 keeps the word as given, 1 upper-cases every letter, 2 only the first, so "halt" may
// become "halt", "HALT" or "Halt". The subtraction assumes that every character is a lower-case
// letter a to z.
std::string keyword(std::string_view word, Choices& choices) {
  std::string spelt(word);
  const unsigned style = choices.next(3);
  for (std::size_t at = 0; at < spelt.size(); ++at) {
    if (style == 1 || (style == 2 && at == 0)) {
      spelt[at] = static_cast<char>(spelt[at] - 'a' + 'A');
    }
  }
  return spelt;
}

// When a blank is needed, the pick is from indexes 1..3, which are never empty; otherwise the
// empty run is a fourth possible pick.
std::string blanks(Choices& choices, bool needed) {
  constexpr std::array<std::string_view, 4> Blanks = {"", " ", "\t", " \t "};
  return std::string(Blanks[needed ? 1 + choices.next(3) : choices.next(4)]);
}

// Only the low four bits are written, most significant first: 5 gives "0101", and 21 also gives
// "0101".
std::string bits(std::uint8_t value) {
  std::string text;
  for (int bit = 3; bit >= 0; --bit) {
    text += ((value >> bit) & 1) != 0 ? '1' : '0';
  }
  return text;
}

// The pc is written in binary, in decimal padded to two digits, or in plain decimal: 7 becomes
// "0111", "07" or "7".
std::string address(std::uint8_t pc, Choices& choices) {
  switch (choices.next(3)) {
    case 0:
      return bits(pc);
    case 1:
      return (pc < 10 ? "0" : "") + std::to_string(pc);
    default:
      return std::to_string(pc);
  }
}

// Builds name=value parts in the fixed order out, a, b, carry, pc, with optional blanks around
// '='. It then rotates them, so only rotations of that order are tried, never other orders.
std::string assertions(const StateAssertions& asserted, Choices& choices) {
  std::vector<std::string> parts;
  const auto add = [&](std::string_view name, std::string value) {
    parts.push_back(keyword(name, choices) + blanks(choices, false) + "=" + blanks(choices, false) +
                    value);
  };
  for (const auto& [name, value] :
       {std::pair{"out", asserted.out}, std::pair{"a", asserted.a}, std::pair{"b", asserted.b}}) {
    if (value) {
      add(name, bits(*value));
    }
  }
  if (asserted.carry) {
    add("carry", *asserted.carry ? "1" : "0");
  }
  if (asserted.pc) {
    add("pc", address(*asserted.pc, choices));
  }
  // turn is in 0..size-1. Rotating moves part turn to the front: with out, a, b and turn 1, the
  // order becomes a, b, out.
  const auto turn = static_cast<std::ptrdiff_t>(choices.next(static_cast<unsigned>(parts.size())));
  std::rotate(parts.begin(), parts.begin() + turn, parts.end());
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) {
      // A separator is either a run of blanks that is never empty, or a comma with optional blanks
      // on each side.
      text += choices.next(2) == 0 ? blanks(choices, true)
                                   : blanks(choices, false) + "," + blanks(choices, false);
    }
    text += part;
  }
  return text;
}

// With no clock bound the clause is left out entirely; when there is one, blanks are needed on
// both sides of the keyword.
std::string within(const std::optional<std::uint64_t>& clocks, Choices& choices) {
  if (!clocks) {
    return {};
  }
  return blanks(choices, true) + keyword("within", choices) + blanks(choices, true) +
         std::to_string(*clocks);
}

// After and Within must have a clock count here, because value() throws when clocks is empty.
// Shows and Halts add a clock bound only as an optional within clause. For Shows, the first lamp
// pattern always follows blanks, and each later one follows either blanks or a comma.
std::string expectation(const Check& check, Choices& choices) {
  const auto clocks = [&] { return blanks(choices, true) + std::to_string(check.clocks.value()); };
  const auto stateAfter = [&] {
    return check.assertions.empty() ? ""
                                    : blanks(choices, true) + assertions(check.assertions, choices);
  };
  switch (check.kind) {
    case ExpectationKind::After:
      return keyword("after", choices) + clocks() + stateAfter();
    case ExpectationKind::Within:
      return keyword("within", choices) + clocks() + stateAfter();
    case ExpectationKind::AtHalt:
      return keyword("at", choices) + blanks(choices, true) + keyword("halt", choices) +
             stateAfter();
    case ExpectationKind::Shows: {
      std::string text = keyword("shows", choices);
      for (std::size_t at = 0; at < check.lampOrder.size(); ++at) {
        text += at == 0 || choices.next(2) == 0
                    ? blanks(choices, true)
                    : blanks(choices, false) + "," + blanks(choices, false);
        text += bits(check.lampOrder[at]);
      }
      return text + within(check.clocks, choices);
    }
    case ExpectationKind::Halts:
      return keyword("halts", choices) + within(check.clocks, choices);
    case ExpectationKind::NeverHalts:
      return keyword("never", choices) + blanks(choices, true) + keyword("halts", choices);
  }
  // Reached only for a kind value outside the listed enumerators.
  return {};
}

// from is left out only when fromClock is 1, and even then only half the time. The round trip
// therefore also checks that a clause with no from reads back as clock 1.
std::string inputClause(const InputChange& change, Choices& choices) {
  std::string text = keyword("in", choices) + blanks(choices, true) + bits(change.in);
  if (change.fromClock != 1 || choices.next(2) == 0) {
    text += blanks(choices, true) + keyword("from", choices) + blanks(choices, true) +
            std::to_string(change.fromClock);
  }
  return text;
}

// Input clauses keep their schedule order, and the expectation is placed at a random position
// among them. A leading ';', a ':' after the title and a trailing ';' are each added or left out
// by a choice. The title is put between the quotes exactly as it was read.
std::string spelt(const Check& check, Choices& choices) {
  std::vector<std::string> clauses;
  for (const InputChange& change : check.schedule.changes()) {
    clauses.push_back(inputClause(change, choices));
  }
  // at ranges over 0..size, so with two input clauses the expectation can go first, between them
  // or last.
  const auto at =
      static_cast<std::ptrdiff_t>(choices.next(static_cast<unsigned>(clauses.size()) + 1));
  clauses.insert(clauses.begin() + at, expectation(check, choices));
  std::string line = choices.next(2) == 0 ? ";" + blanks(choices, false) : blanks(choices, false);
  line += keyword("check", choices) + blanks(choices, true) + "\"" + check.title + "\"";
  line += choices.next(2) == 0 ? blanks(choices, false) + ":" : "";
  for (std::size_t clause = 0; clause < clauses.size(); ++clause) {
    line +=
        clause == 0 ? blanks(choices, true) : blanks(choices, false) + ";" + blanks(choices, false);
    line += clauses[clause];
  }
  return line + (choices.next(2) == 0 ? blanks(choices, false) + ";" : "");
}

// ---- A clock-by-clock judge ----

// Checks naming later clocks are left to the evaluator alone: a plain run
// there would cost too long for a fuzzer.
constexpr std::uint64_t JudgedClocks = 300'000;
// Shows checks with more lamp patterns than this are skipped by judgeable.
constexpr std::size_t JudgedLamps = 8;
// Past the last switch change, a run that has not halted within this many
// clocks never does, and lamps that have not changed within it stay.
constexpr std::uint64_t StateCount = std::uint64_t{1} << 17;

// clock is compared with the evaluator's only when passed is true; judge fills it with 0 where no
// clock applies.
struct Judgement {
  bool passed = false;
  std::uint64_t clock = 0;  // the clock that met the check, when it passed
};

// Holds the program codes and replays one check's input schedule a clock at a time. check_ is a
// reference, so the Check must outlive the Run.
class Run {
 public:
  // lastChange_ is the largest fromClock in the schedule, or 0 when the schedule has no changes.
  Run(const std::array<int, 16>& codes, const Check& check) : codes_(codes), check_(check) {
    for (const InputChange& change : check.schedule.changes()) {
      lastChange_ = std::max(lastChange_, change.fromClock);
    }
  }

  // Runs one clock; true when it halted the machine.
  bool step() {
    // clock_ starts at 0, so the first step is clock 1. in ends as the in of the last change in
    // the list whose fromClock has been reached, and 0 before any change: with (1,3) and (5,9),
    // clocks 1 to 4 get 3 and clock 5 on get 9.
    ++clock_;
    int in = 0;
    for (const InputChange& change : check_.schedule.changes()) {
      if (change.fromClock <= clock_) {
        in = change.in;
      }
    }
    const ModelState before = state_;
    // Uses the code of the slot that the current pc names.
    state_ = modelClock(state_, codes_[static_cast<std::size_t>(state_.pc)], in);
    // A clock that leaves the whole state unchanged counts as a halt only once no input change
    // lies ahead, since a later change could move a machine that is stalled.
    return state_ == before && clock_ >= lastChange_;
  }

  // Runs until the machine halts; the halting clock, or none when it runs
  // for ever.
  std::optional<std::uint64_t> haltingClock() {
    // Steps until the clock passes lastChange_ + StateCount + 1; the comment on StateCount gives
    // why a run that has not halted by then never will.
    while (clock_ <= lastChange_ + StateCount + 1) {
      if (step()) {
        return clock_;
      }
    }
    return std::nullopt;
  }

  [[nodiscard]] const ModelState& state() const { return state_; }
  [[nodiscard]] std::uint64_t clock() const { return clock_; }
  [[nodiscard]] std::uint64_t lastChange() const { return lastChange_; }

 private:
  std::array<int, 16> codes_;
  const Check& check_;
  ModelState state_;
  std::uint64_t clock_ = 0;
  std::uint64_t lastChange_ = 0;
};

// An assertion that is absent matches any state; carry is true exactly when state.carry is 1.
bool holds(const StateAssertions& asserted, const ModelState& state) {
  return (!asserted.out || *asserted.out == state.out) && (!asserted.a || *asserted.a == state.a) &&
         (!asserted.b || *asserted.b == state.b) && (!asserted.pc || *asserted.pc == state.pc) &&
         (!asserted.carry || *asserted.carry == (state.carry == 1));
}

// lamps starts empty, so the out value after the first step always counts as newly shown. Each
// change of out must equal the next pattern in lampOrder, and any mismatch fails at once. The
// check passes when the last pattern appears, and only if that clock is within the optional bound.
// It gives up on a halt, or once the run is past the stable horizon and out has not changed for
// StateCount + 1 clocks.
Judgement judgeShows(Run& run, const Check& check) {
  std::size_t shown = 0;
  std::optional<int> lamps;
  std::uint64_t lastNew = 0;
  for (;;) {
    const bool halted = run.step();
    if (run.state().out != lamps) {
      lamps = run.state().out;
      lastNew = run.clock();
      if (*lamps != check.lampOrder[shown]) {
        return {};
      }
      if (++shown == check.lampOrder.size()) {
        return {!check.clocks || run.clock() <= *check.clocks, run.clock()};
      }
    }
    if (halted || (run.clock() > run.lastChange() + StateCount + 1 &&
                   run.clock() - lastNew > StateCount + 1)) {
      return {};
    }
  }
}

// After runs exactly clocks steps and tests the assertions on the state that results: clocks 3
// tests the state after clock 3, and clocks 0 tests the initial state. Within tests the assertions
// after each step and passes at the first clock where they hold. The three halt kinds are judged
// from haltingClock.
Judgement judge(const std::array<int, 16>& codes, const Check& check) {
  Run run(codes, check);
  switch (check.kind) {
    case ExpectationKind::After:
      while (run.clock() < *check.clocks) {
        run.step();
      }
      return {holds(check.assertions, run.state()), run.clock()};
    case ExpectationKind::Within:
      while (run.clock() < *check.clocks) {
        run.step();
        if (holds(check.assertions, run.state())) {
          return {true, run.clock()};
        }
      }
      return {};
    case ExpectationKind::AtHalt: {
      const std::optional<std::uint64_t> halt = run.haltingClock();
      return {halt && holds(check.assertions, run.state()), halt.value_or(0)};
    }
    case ExpectationKind::Halts: {
      const std::optional<std::uint64_t> halt = run.haltingClock();
      return {halt && (!check.clocks || *halt <= *check.clocks), halt.value_or(0)};
    }
    case ExpectationKind::NeverHalts:
      return {!run.haltingClock(), 0};
    case ExpectationKind::Shows:
      return judgeShows(run, check);
  }
  return {};
}

// Keeps judge's runs bounded. A check is skipped if any input change, or its clock count, lies
// beyond JudgedClocks, or if it lists more than JudgedLamps patterns; a check with no clock count
// counts as 0.
bool judgeable(const Check& check) {
  for (const InputChange& change : check.schedule.changes()) {
    if (change.fromClock > JudgedClocks) {
      return false;
    }
  }
  return check.clocks.value_or(0) <= JudgedClocks && check.lampOrder.size() <= JudgedLamps;
}

// The kind is shown as its integer value, followed by the title.
std::string kindName(const Check& check) {
  return "a check of kind " + std::to_string(static_cast<int>(check.kind)) + " (" + check.title +
         ")";
}

}  // namespace

// Input "a\nb" becomes "\n;a\n;b". Every input line is turned into a comment and moved down one
// line, and both readers are given exactly this text.
std::string checkCheckReaders(std::string_view bytes) {
  // A leading blank line keeps the first line's directive out of the source.
  std::string text = "\n;";
  for (const char byte : bytes) {
    text += byte;
    if (byte == '\n') {
      text += ';';
    }
  }
  const CheckList source = readSourceChecks(text);
  const CheckList file = readChecksFile(text);
  // The readers are compared first. Because their refusals are then known to be equal, checking
  // only the file reader's refusals and checks below covers both.
  if (std::string differs = compareLists(source, file); !differs.empty()) {
    return differs;
  }
  // The lines are cut from the same text that the readers saw, so the line numbers in refusals and
  // checks index them directly.
  const std::vector<std::string> lines = linesOf(text);
  for (const CheckLineError& error : file.errors) {
    if (std::string wrong = checkRefusal(error, lines); !wrong.empty()) {
      return wrong;
    }
  }
  for (const Check& check : file.checks) {
    // Only asks that the title appears somewhere in that line, not at any given column.
    if (check.line < 1 || check.line > lines.size() ||
        lines[check.line - 1].find(check.title) == std::string::npos) {
      return "a check names a line that does not hold its title: line " +
             std::to_string(check.line);
    }
  }
  return {};
}

std::string checkCheckSpellings(std::string_view bytes) {
  // Mixes each input byte into the seed by xor and multiply, so every input gets its own
  // spellings, repeatably.
  std::uint64_t seed = 1469598103934665603ULL;
  for (const char byte : bytes) {
    seed = (seed ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
  }
  Choices choices(seed);
  // Each check is written back as a line of its own and read alone. That must give exactly one
  // check, equal in every field but line.
  for (const Check& check : readChecksFile(bytes).checks) {
    const std::string line = spelt(check, choices);
    const CheckList again = readChecksFile(line);
    if (again.checks.size() != 1 || !sameCheck(again.checks.front(), check)) {
      // The first refusal from the second reading, if there is one, is added to help explain the
      // mismatch.
      return "the check of line " + std::to_string(check.line) + " reads otherwise as \"" + line +
             "\"" + (again.errors.empty() ? "" : ": " + describe(again.errors.front()));
    }
  }
  return {};
}

// Missing codes stay 0. The same 16 codes go to both the Processor and judge, and the checks are
// read from the bytes after the sixteenth.
std::string checkCheckEvaluator(std::string_view bytes) {
  std::array<int, 16> codes{};
  ProgramCodes program{};
  for (std::size_t slot = 0; slot < 16 && slot < bytes.size(); ++slot) {
    codes[slot] = static_cast<unsigned char>(bytes[slot]);
    program[slot] = static_cast<std::uint8_t>(codes[slot]);
  }
  const Processor processor(program);
  const std::string_view checks = bytes.size() > 16 ? bytes.substr(16) : std::string_view();
  for (const Check& check : readChecksFile(checks).checks) {
    // Every check is evaluated, even those judgeable skips, so the evaluator still runs on them;
    // only judgeable checks are compared.
    const CheckOutcome outcome = evaluateCheck(check, processor);
    if (!judgeable(check)) {
      continue;
    }
    const Judgement expected = judge(codes, check);
    if (outcome.passed() != expected.passed) {
      return kindName(check) + (expected.passed ? " passes" : " fails") +
             " clock by clock but the evaluator says otherwise";
    }
    // NeverHalts is left out because judge gives it clock 0 and has no halting clock to compare.
    if (expected.passed && check.kind != ExpectationKind::NeverHalts &&
        outcome.clock != expected.clock) {
      return kindName(check) + " passed at clock " + std::to_string(outcome.clock) +
             ", clock by clock at " + std::to_string(expected.clock);
    }
  }
  return {};
}

}  // namespace rezaro::fuzz
