/*
 * Tests evaluateCheck, which runs a program on a Processor and judges one parsed check against the
 * run. The outcome reports a shortfall, the clock it refers to, the state there and, where
 * relevant, the lamps shown, the repeat period and whether the machine halted. Hand-worked cases
 * cover each expectation kind on small example programs, and two tests cover repeat detection and
 * lamp orders longer than a repeat. The last test builds random programs and checks and compares
 * every field with naiveJudge, which reads NaiveRun, a run that stores every state clock by clock
 * and finds halts and repeats by brute force.
 */
#include "checks/check_evaluator.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "checks/check_reader.h"

namespace rezaro {
namespace {

// Puts a fixed title in front of the clauses so readChecksFile sees a whole check line. A parse
// error fails the current test, but a default Check is still returned so a loop over cases can go
// on.
Check checkOf(const std::string& clauses) {
  const CheckList list = readChecksFile("check \"t\": " + clauses);
  EXPECT_TRUE(list.errors.empty()) << clauses;
  return list.checks.empty() ? Check{} : list.checks.front();
}

// examples/counter.asm: out counts up every three clocks, for ever.
constexpr ProgramCodes Counter = {0x70, 0x90, 0x51, 0xF1};
// examples/timer.asm: out 0001, then 1111 from clock 34, slots 3 and 4 alternating.
constexpr ProgramCodes Timer = {0xB1, 0x01, 0xE1, 0xBF, 0xF3};
// MOV A, 0011 / OUT 0101 / JMP 0010: halts at clock 3.
constexpr ProgramCodes Stopper = {0x33, 0xB5, 0xF2};
// IN A / MOV B, A / OUT B / JMP 0000: the switches reach the lamps every four clocks.
constexpr ProgramCodes Copier = {0x20, 0x40, 0x90, 0xF0};
// IN A / ADD A, 1111 / JNC 0000 / OUT 1111 / JMP 0100: waits for a switch, then halts.
constexpr ProgramCodes Waiter = {0x20, 0x0F, 0xE0, 0xBF, 0xF4};

// Expected result of one check: the verdict, the clock the verdict names, out at that clock, and
// whether the machine had halted by then.
struct KindCase {
  const ProgramCodes* program;
  const char* clauses;
  CheckShortfall shortfall;
  std::uint64_t clock;
  std::uint8_t out;  // after `clock`
  bool halted = false;
};

// Worked out by hand from the examples' behaviour: out of the counter after
// clock N is ((N - 2) / 3) mod 16, its pc (N - 1) mod 3 + 1, and from clock 2
// its states repeat every 48 clocks.
const KindCase KindCases[] = {
    {&Counter, "after 0 out=0000 pc=0", CheckShortfall::None, 0, 0},
    {&Counter, "after 7 out=0001 pc=1 b=0010 carry=0", CheckShortfall::None, 7, 1},
    {&Counter, "after 7 out=0010 pc=1", CheckShortfall::StateDiffers, 7, 1},
    {&Counter, "after 1000000000000 out=0100 pc=1 b=0101", CheckShortfall::None, 1'000'000'000'000,
     4},
    {&Timer, "after 32 a=0000 carry=1", CheckShortfall::None, 32, 1},
    {&Timer, "after 34 out=1111 pc=4", CheckShortfall::None, 34, 15},
    {&Stopper, "after 100 out=0101", CheckShortfall::None, 100, 5, true},

    {&Counter, "within 10 out=0010", CheckShortfall::None, 8, 2},
    {&Counter, "within 7 out=0010", CheckShortfall::NotReached, 7, 1},
    {&Counter, "within 1000000000000 a=0001", CheckShortfall::NotReached, 1'000'000'000'000, 4},
    {&Stopper, "within 50 out=1111", CheckShortfall::NotReached, 3, 5, true},
    {&Copier, "in 0101; in 0011 from 10; within 20 a=0011", CheckShortfall::None, 13, 5},

    {&Stopper, "at halt a=0011 out=0101 pc=2", CheckShortfall::None, 3, 5, true},
    {&Stopper, "at halt out=1111", CheckShortfall::StateDiffers, 3, 5, true},
    {&Counter, "at halt", CheckShortfall::RunsForEver, 2, 0},

    {&Stopper, "halts within 3", CheckShortfall::None, 3, 5, true},
    {&Stopper, "halts within 2", CheckShortfall::NotHaltedYet, 2, 5},
    {&Counter, "halts within 30", CheckShortfall::RunsForEver, 2, 0},
    {&Waiter, "halts", CheckShortfall::RunsForEver, 1, 0},
    {&Waiter, "in 0001 from 999999999999; halts", CheckShortfall::None, 1'000'000'000'004, 15,
     true},

    {&Counter, "never halts", CheckShortfall::None, 2, 0},
    {&Timer, "never halts", CheckShortfall::None, 34, 15},
    {&Stopper, "never halts", CheckShortfall::Halted, 3, 5, true},
    {&Waiter, "in 0001 from 999999999999; never halts", CheckShortfall::Halted, 1'000'000'000'004,
     15, true},

    {&Counter, "shows 0000, 0001, 0010, 0011", CheckShortfall::None, 11, 3},
    {&Counter, "shows 0000, 0010", CheckShortfall::OtherLamps, 5, 1},
    {&Counter, "shows 0000, 0001 within 4", CheckShortfall::LampsLate, 4, 0},
    {&Timer, "shows 0001, 1111", CheckShortfall::None, 34, 15},
    {&Timer, "shows 0001, 1111, 0000", CheckShortfall::LampsStay, 34, 15},
    {&Timer, "shows 0001, 1111, 0000 within 100", CheckShortfall::LampsStay, 34, 15},
    {&Timer, "shows 0001, 1111, 0000 within 20", CheckShortfall::LampsLate, 20, 1},
    {&Stopper, "shows 0000, 0101, 0001", CheckShortfall::LampsStay, 2, 5, true},
    {&Copier, "in 0101; shows 0000, 0101", CheckShortfall::None, 3, 5},
    {&Copier, "in 0101 from 3; in 0110 from 50; shows 0000, 0101, 0110", CheckShortfall::None, 55,
     6},
};

// Example with the counter, "after 1000000000000": (10^12 - 2) / 3 rounds down to a value that is
// 4 mod 16, so out is 0100, and pc is (10^12 - 1) mod 3 + 1 = 1. Likewise "within 10 out=0010"
// stops at clock 8, the first clock with out 2 (3·2 + 2).
TEST(EvaluateCheck, JudgesEachKindOfExpectation) {
  for (const KindCase& c : KindCases) {
    SCOPED_TRACE(c.clauses);
    const CheckOutcome outcome = evaluateCheck(checkOf(c.clauses), Processor(*c.program));
    EXPECT_EQ(outcome.shortfall, c.shortfall);
    EXPECT_EQ(outcome.clock, c.clock);
    EXPECT_EQ(outcome.state.out, c.out);
    EXPECT_EQ(outcome.halted, c.halted);
  }
}

// The counter repeats every 48 clocks: 16 lamp values, three clocks each. The timer never halts;
// its first repeated state is at clock 34, where slots 3 and 4 alternate with a period of 2, and
// the outcome carries the state found there.
TEST(EvaluateCheck, SaysWhereARepeatBeginsAndHowLong) {
  const CheckOutcome counter = evaluateCheck(checkOf("never halts"), Processor(Counter));
  EXPECT_EQ(counter.period, 48U);
  const CheckOutcome timer = evaluateCheck(checkOf("halts"), Processor(Timer));
  EXPECT_EQ(timer.shortfall, CheckShortfall::RunsForEver);
  EXPECT_EQ(timer.clock, 34U);
  EXPECT_EQ(timer.period, 2U);
  EXPECT_EQ(timer.state, (MachineState{0, 0, 15, 4, false}));
}

// The counter shows 0 to 15 over and over, value i of the order at clock
// 3i + 2: orders longer than its period are counted through its repeats.
TEST(EvaluateCheck, FollowsTheLampsThroughManyRepeats) {
  // Writes the values 0 to 39, taken mod 16, as four binary digits. The order therefore runs 0 to
  // 15 twice and then 0 to 7, wrapping past the counter's period more than once.
  std::string order = "shows 0000";
  for (int value = 1; value < 40; ++value) {
    order += ", ";
    for (int bit = 3; bit >= 0; --bit) {
      order += static_cast<char>('0' + (value % 16 >> bit & 1));
    }
  }
  const CheckOutcome passed = evaluateCheck(checkOf(order), Processor(Counter));
  EXPECT_EQ(passed.shortfall, CheckShortfall::None);
  // Value 39 shows at clock 3·39 + 2 = 119, with out 39 mod 16 = 7.
  EXPECT_EQ(passed.clock, 3U * 39 + 2);
  EXPECT_EQ(passed.state, (MachineState{0, 7, 7, 2, false}));

  // The counter's 41st value, at clock 122, is 40 mod 16 = 8 rather than 1111, so 40 values count
  // as shown.
  const CheckOutcome wrong = evaluateCheck(checkOf(order + ", 1111"), Processor(Counter));
  EXPECT_EQ(wrong.shortfall, CheckShortfall::OtherLamps);
  EXPECT_EQ(wrong.clock, 3U * 40 + 2);
  EXPECT_EQ(wrong.lampsShown, 40U);
  EXPECT_EQ(wrong.state.out, 8);

  // By clock 100 only values 0 to 32 have shown, the last at 3·32 + 2 = 98. Value 33 would come at
  // 101, so the order is late and is reported at the limit.
  const CheckOutcome late = evaluateCheck(checkOf(order + " within 100"), Processor(Counter));
  EXPECT_EQ(late.shortfall, CheckShortfall::LampsLate);
  EXPECT_EQ(late.clock, 100U);
  EXPECT_EQ(late.lampsShown, 33U);
}

// An independent judge: every state kept, the repeat found by remembering
// every state of the last stretch.
class NaiveRun {
 public:
  // Starts from a default state at clock 0 and steps one clock at a time with the scheduled input.
  // Halts and repeats are sought only from `last`, the clock of the final input change, because
  // before it the same state may still meet different inputs. A halt is a clock whose result
  // equals the state before it. A repeat is the first state already in `seen`, which gives where
  // the cycle begins and its length.
  NaiveRun(const ProgramCodes& codes, const InputSchedule& schedule) {
    const Processor processor(codes);
    const std::uint64_t last = schedule.changes().empty() ? 1 : schedule.changes().back().fromClock;
    states_.push_back({});
    std::map<std::tuple<int, int, int, int, bool>, std::uint64_t> seen;
    for (std::uint64_t clock = 1;; ++clock) {
      const MachineState before = states_.back();
      // The state before clock `last` already faces only the final input, so it joins the states a
      // repeat may return to. With no input changes, `last` is 1 and this is the clock 0 state.
      if (clock == last) {
        seen[key(before)] = clock - 1;
      }
      states_.push_back(processor.clock(before, schedule.inputAt(clock)));
      const MachineState& after = states_.back();
      // With the input fixed, an unchanged state stays unchanged for good, so this clock is the
      // halt. For example, the stopper's jump to itself leaves the state equal at clock 3.
      if (clock >= last && after == before) {
        halt_ = clock;
        return;
      }
      // Each later state is recorded with its clock. Meeting one again, as the timer meets its
      // clock 34 state at clock 36, gives repeatFrom 34 and period 2.
      if (clock >= last) {
        const auto [where, added] = seen.emplace(key(after), clock);
        if (!added) {
          repeatFrom_ = where->second;
          period_ = clock - where->second;
          return;
        }
      }
    }
  }

  // Clocks past the stored run are folded back. After a halt the final state holds; otherwise the
  // clock maps into the cycle, so repeatFrom 34, period 2 and clock 101 give the state of clock 34
  // + 67 mod 2 = 35.
  [[nodiscard]] MachineState at(std::uint64_t clock) const {
    if (clock < states_.size()) {
      return states_[clock];
    }
    if (halt_ != 0) {
      return states_.back();
    }
    return states_[repeatFrom_ + (clock - repeatFrom_) % period_];
  }
  [[nodiscard]] std::uint64_t halt() const { return halt_; }  // 0: never
  [[nodiscard]] std::uint64_t repeatFrom() const { return repeatFrom_; }
  [[nodiscard]] std::uint64_t period() const { return period_; }
  // Every state comes by this clock.
  [[nodiscard]] std::uint64_t horizon() const { return states_.size() - 1; }

 private:
  // Turns a state into a tuple so it can serve as an ordered map key.
  static std::tuple<int, int, int, int, bool> key(const MachineState& s) {
    return {s.a, s.b, s.out, s.pc, s.carry};
  }

  std::vector<MachineState> states_;
  std::uint64_t halt_ = 0;
  std::uint64_t repeatFrom_ = 0;
  std::uint64_t period_ = 0;
};

// Builds the outcome at `clock` with the state there. halted is set only when the halt clock is at
// or before that clock.
CheckOutcome naiveOutcome(const NaiveRun& run, CheckShortfall shortfall, std::uint64_t clock) {
  return {shortfall, clock, run.at(clock), run.halt() != 0 && run.halt() <= clock};
}

// Verdicts about endless running name the clock where the repeat begins and its period.
CheckOutcome naiveRepeat(const NaiveRun& run, CheckShortfall shortfall) {
  CheckOutcome outcome = naiveOutcome(run, shortfall, run.repeatFrom());
  outcome.period = run.period();
  return outcome;
}

// Walks the clocks, treating clock 1 and every change of out as one value shown. A change past the
// limit is late and is reported at the limit before its value is compared. A wrong value is
// reported at its own clock, and matching the whole order passes at the clock of the last value.
// Example: with "shows 0000, 0001 within 4", 0000 shows at clock 1 and the next change comes at 5,
// past 4, so the result is LampsLate at 4.
CheckOutcome naiveShows(const Check& check, const NaiveRun& run) {
  const std::uint64_t limit = check.clocks.value_or(UINT64_MAX);
  std::size_t shown = 0;
  std::uint64_t changedAt = 1;
  for (std::uint64_t clock = 1;; ++clock) {
    const std::uint8_t out = run.at(clock).out;
    if (clock == 1 || out != run.at(clock - 1).out) {
      changedAt = clock;
      if (clock > limit) {
        CheckOutcome late = naiveOutcome(run, CheckShortfall::LampsLate, limit);
        late.lampsShown = shown;
        return late;
      }
      if (out != check.lampOrder[shown]) {
        CheckOutcome other = naiveOutcome(run, CheckShortfall::OtherLamps, clock);
        other.lampsShown = shown;
        return other;
      }
      if (++shown == check.lampOrder.size()) {
        CheckOutcome met = naiveOutcome(run, CheckShortfall::None, clock);
        met.lampsShown = shown;
        return met;
      }
    }
    // Out can no longer change once the machine has halted, or once a full period past the repeat
    // start has passed with no change for a whole period. The timer's 1111 appears at 34 and is
    // still there at 36, so "shows 0001, 1111, 0000" fails as staying, reported at 34.
    const bool stays = run.halt() != 0 ? clock >= run.halt()
                                       : clock >= run.repeatFrom() + run.period() &&
                                             clock - changedAt >= run.period();
    if (stays) {
      CheckOutcome stay = naiveOutcome(run, CheckShortfall::LampsStay, changedAt);
      stay.lampsShown = shown;
      // Set apart from the clock: the stopper shows 0101 at clock 2 and halts at 3, so the outcome
      // sits at clock 2 yet must say halted.
      stay.halted = run.halt() != 0;
      return stay;
    }
  }
}

// A missing limit means no limit. After reads the state at the limit. Within scans from clock 1
// but never past the horizon, since no new state appears after it; on a miss it names the halt
// clock if the halt came within the limit. AtHalt and Halts need a halt and otherwise report the
// repeat, and NeverHalts passes with the repeat or fails at the halt.
CheckOutcome naiveJudge(const Check& check, const NaiveRun& run) {
  const std::uint64_t halt = run.halt();
  const std::uint64_t limit = check.clocks.value_or(UINT64_MAX);
  switch (check.kind) {
    case ExpectationKind::After:
      return naiveOutcome(run,
                          check.assertions.holdFor(run.at(limit)) ? CheckShortfall::None
                                                                  : CheckShortfall::StateDiffers,
                          limit);
    case ExpectationKind::Within:
      for (std::uint64_t clock = 1; clock <= std::min(limit, run.horizon()); ++clock) {
        if (check.assertions.holdFor(run.at(clock))) {
          return naiveOutcome(run, CheckShortfall::None, clock);
        }
      }
      return naiveOutcome(run, CheckShortfall::NotReached,
                          halt != 0 && halt <= limit ? halt : limit);
    case ExpectationKind::AtHalt:
      if (halt == 0) {
        return naiveRepeat(run, CheckShortfall::RunsForEver);
      }
      return naiveOutcome(run,
                          check.assertions.holdFor(run.at(halt)) ? CheckShortfall::None
                                                                 : CheckShortfall::StateDiffers,
                          halt);
    case ExpectationKind::Halts:
      if (halt == 0) {
        return naiveRepeat(run, CheckShortfall::RunsForEver);
      }
      return halt <= limit ? naiveOutcome(run, CheckShortfall::None, halt)
                           : naiveOutcome(run, CheckShortfall::NotHaltedYet, limit);
    case ExpectationKind::NeverHalts:
      return halt == 0 ? naiveRepeat(run, CheckShortfall::None)
                       : naiveOutcome(run, CheckShortfall::Halted, halt);
    case ExpectationKind::Shows:
      break;
  }
  return naiveShows(check, run);
}

// Writes the low four bits of `value` as binary digits, high bit first, so 5 gives "0101".
std::string bitsText(unsigned value) {
  std::string text;
  for (int bit = 3; bit >= 0; --bit) {
    text += static_cast<char>('0' + (value >> bit & 1));
  }
  return text;
}

// A lamp order taken from what the lamps really show, through several of
// their repeats, now and then with a wrong or an extra value, and a limit
// that is often just the clock of one of the values, or one short of it.
std::string randomShows(std::mt19937& random, const NaiveRun& run, const std::string& clocks) {
  const auto pick = [&](std::size_t below) { return static_cast<std::size_t>(random() % below); };
  std::vector<unsigned> values;
  std::vector<std::uint64_t> at;
  // Collects up to 40 lamp values with their clocks, scanning 2000 clocks past the horizon so that
  // repeats are included. Clock 1 always counts, so the list is never empty and the picks below
  // never divide by zero.
  for (std::uint64_t clock = 1; values.size() < 40 && clock < run.horizon() + 2000; ++clock) {
    if (clock == 1 || run.at(clock).out != run.at(clock - 1).out) {
      values.push_back(run.at(clock).out);
      at.push_back(clock);
    }
  }
  // Keeps a prefix of one value up to all of them. Then, a quarter of the time each, one value is
  // replaced and one extra value is appended.
  values.resize(1 + pick(values.size()));
  if (pick(4) == 0) {
    values[pick(values.size())] = static_cast<unsigned>(pick(16));
  }
  if (pick(4) == 0) {
    values.push_back(static_cast<unsigned>(pick(16)));
  }
  std::string order = "shows ";
  for (std::size_t index = 0; index < values.size(); ++index) {
    order += (index > 0 ? ", " : "") + bitsText(values[index]);
  }
  // A quarter of orders get no limit and a quarter get the shared random clocks. The rest get a
  // limit at the clock of one collected value or one clock before it, the edge where lateness
  // begins.
  switch (pick(4)) {
    case 0:
      return order;
    case 1:
      return order + " within " + clocks;
    default:
      break;
  }
  const std::uint64_t limit = at[pick(at.size())];
  return order + " within " + std::to_string(limit - (limit > 1 ? pick(2) : 0));
}

// A random check of a random kind, whose values are often those the
// program really has, so that both verdicts come.
std::string randomClauses(std::mt19937& random, const ProgramCodes& codes) {
  const auto pick = [&](unsigned below) { return static_cast<unsigned>(random() % below); };
  std::string clauses;
  InputSchedule schedule;
  // The first input change comes at clock 1 to 30 and each later one 1 to 40 clocks on, continuing
  // two times in three. The same changes go into a local schedule so that NaiveRun can run the
  // program and supply likely values.
  for (std::uint64_t from = 1 + pick(30); pick(3) != 0; from += 1 + pick(40)) {
    const unsigned in = pick(16);
    clauses += "in " + bitsText(in) + " from " + std::to_string(from) + "; ";
    static_cast<void>(schedule.add(from, static_cast<std::uint8_t>(in)));
  }
  const NaiveRun run(codes, schedule);
  // Takes the state at a random clock from 0 to horizon + 2. Each assertion then uses that state's
  // field half the time and a random value otherwise.
  const MachineState likely = run.at(pick(static_cast<unsigned>(run.horizon()) + 3));
  const auto assertion = [&](const char* name, unsigned actual, unsigned range) {
    const unsigned value = pick(2) == 0 ? actual : pick(range);
    // Carry, with a range of 2, is written as one digit and the other fields as four binary
    // digits; pc is added below in decimal.
    return std::string(name) + "=" + (range == 2 ? std::to_string(value) : bitsText(value));
  };
  std::string assertions = assertion(" out", likely.out, 16);
  if (pick(2) == 0) {
    assertions += assertion(" a", likely.a, 16) + assertion(" carry", likely.carry, 2);
  }
  if (pick(3) == 0) {
    assertions += assertion(" b", likely.b, 16) + " pc=" + std::to_string(likely.pc);
  }
  // The limit is 1 to 40 half the time and 1 to 300 otherwise.
  const std::string clocks = std::to_string(1 + pick(pick(2) == 0 ? 40 : 300));
  // Seven choices: the five other kinds once each, while shows takes the remaining two.
  switch (pick(7)) {
    case 0:
      return clauses + "after " + clocks + assertions;
    case 1:
      return clauses + "within " + clocks + assertions;
    case 2:
      return clauses + "at halt" + (pick(2) == 0 ? assertions : "");
    case 3:
      // A limit one clock before the halt targets NotHaltedYet. Requiring a halt above 1 keeps
      // that limit at least 1, since the reader refuses a limit of 0.
      if (run.halt() > 1 && pick(2) == 0) {  // a clock short
        return clauses + "halts within " + std::to_string(run.halt() - 1);
      }
      return clauses + "halts" + (pick(2) == 0 ? " within " + clocks : "");
    case 4:
      return clauses + "never halts";
    default:
      break;
  }
  return clauses + randomShows(random, run, clocks);
}

ProgramCodes randomProgram(std::mt19937& random) {
  // Sets each code to a random byte.
  ProgramCodes codes{};
  for (std::uint8_t& code : codes) {
    code = static_cast<std::uint8_t>(random());
  }
  return codes;
}

TEST(EvaluateCheck, AgreesWithStepThroughEveryClock) {
  // The fixed seed makes a failing round and its clauses recur on every run.
  std::mt19937 random(20);
  std::map<CheckShortfall, int> seen;
  for (int round = 0; round < 10000; ++round) {
    const ProgramCodes codes = randomProgram(random);
    const std::string clauses = randomClauses(random, codes);
    const Check check = checkOf(clauses);
    const CheckOutcome expected = naiveJudge(check, NaiveRun(codes, check.schedule));
    const CheckOutcome outcome = evaluateCheck(check, Processor(codes));
    ++seen[expected.shortfall];
    ASSERT_EQ(outcome.shortfall, expected.shortfall) << clauses << " round " << round;
    ASSERT_EQ(outcome.clock, expected.clock) << clauses << " round " << round;
    ASSERT_EQ(outcome.lampsShown, expected.lampsShown) << clauses;
    ASSERT_EQ(outcome.period, expected.period) << clauses;
    ASSERT_EQ(outcome.halted, expected.halted) << clauses;
    // For LampsStay only out is compared; every other verdict must match the naive state exactly.
    if (outcome.shortfall == CheckShortfall::LampsStay) {
      ASSERT_EQ(outcome.state.out, expected.state.out) << clauses;
    } else {
      ASSERT_EQ(outcome.state, expected.state) << clauses << " round " << round;
    }
  }
  // Every verdict came up often enough to mean something.
  for (int kind = 0; kind <= static_cast<int>(CheckShortfall::LampsLate); ++kind) {
    EXPECT_GE(seen[static_cast<CheckShortfall>(kind)], 20) << "shortfall " << kind;
  }
}

}  // namespace
}  // namespace rezaro
