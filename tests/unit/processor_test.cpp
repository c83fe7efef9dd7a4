#include "processor/processor.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace rezaro {

void PrintTo(const MachineState& s, std::ostream* os) {
  *os << "{a " << int{s.a} << ", b " << int{s.b} << ", out " << int{s.out} << ", pc " << int{s.pc}
      << ", carry " << s.carry << "}";
}

namespace {

MachineState state(int a, int b, int out, int pc, bool carry) {
  return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
          static_cast<std::uint8_t>(out), static_cast<std::uint8_t>(pc), carry};
}

struct ClockCase {
  std::uint8_t code;  // at the slot that `before.pc` names
  MachineState before;
  std::uint8_t in;
  MachineState after;
};

// Worked out by hand from the data path: the source plus the immediate goes to
// the destination, the carry is the sum's fifth bit on every clock, and the
// conditional jumps look at the carry from before the clock.
const ClockCase ClockCases[] = {
    // 0 ADDA: a + im
    {0x03, state(5, 2, 9, 0, false), 0, state(8, 2, 9, 1, false)},
    {0x01, state(15, 2, 9, 0, false), 0, state(0, 2, 9, 1, true)},
    {0x0F, state(15, 2, 9, 4, true), 0, state(14, 2, 9, 5, true)},  // the carry is never added
    {0x00, state(7, 2, 9, 4, true), 0, state(7, 2, 9, 5, false)},   // NOP clears the carry
    // 1 MOVAB: b (+ im)
    {0x10, state(3, 9, 1, 2, false), 0, state(9, 9, 1, 3, false)},
    {0x17, state(3, 9, 1, 2, false), 0, state(0, 9, 1, 3, true)},
    // 2 INA: in (+ im)
    {0x20, state(3, 9, 1, 2, true), 6, state(6, 9, 1, 3, false)},
    {0x2A, state(3, 9, 1, 2, false), 7, state(1, 9, 1, 3, true)},
    // 3 MOVA: im
    {0x35, state(3, 9, 1, 15, true), 4, state(5, 9, 1, 0, false)},  // slot 15 is followed by 0
    // 4 MOVBA: a (+ im)
    {0x40, state(12, 9, 1, 6, false), 0, state(12, 12, 1, 7, false)},
    {0x44, state(12, 9, 1, 6, false), 0, state(12, 0, 1, 7, true)},
    // 5 ADDB: b + im
    {0x51, state(4, 15, 1, 6, false), 0, state(4, 0, 1, 7, true)},
    {0x52, state(4, 3, 1, 6, true), 0, state(4, 5, 1, 7, false)},
    // 6 INB: in (+ im)
    {0x60, state(4, 3, 1, 6, false), 9, state(4, 9, 1, 7, false)},
    {0x6F, state(4, 3, 1, 6, false), 1, state(4, 0, 1, 7, true)},
    // 7 MOVB: im
    {0x7C, state(4, 3, 1, 6, true), 0, state(4, 12, 1, 7, false)},
    // 8 (no statement): out <- b + im
    {0x83, state(4, 5, 1, 6, false), 0, state(4, 5, 8, 7, false)},
    {0x8F, state(4, 1, 1, 6, false), 0, state(4, 1, 0, 7, true)},
    // 9 OUTB: b (+ im)
    {0x90, state(4, 7, 1, 6, true), 0, state(4, 7, 7, 7, false)},
    {0x92, state(4, 15, 1, 6, false), 0, state(4, 15, 1, 7, true)},
    // 10 (no statement): out <- im
    {0xA6, state(4, 7, 1, 6, true), 0, state(4, 7, 6, 7, false)},
    // 11 OUT: im
    {0xB9, state(4, 7, 1, 15, false), 3, state(4, 7, 9, 0, false)},
    // 12 JNCB: to b + im when the carry was clear
    {0xC0, state(4, 5, 1, 2, false), 0, state(4, 5, 1, 5, false)},
    {0xC0, state(4, 5, 1, 2, true), 0, state(4, 5, 1, 3, false)},
    {0xC3, state(4, 14, 1, 2, false), 0, state(4, 14, 1, 1, true)},
    {0xC3, state(4, 14, 1, 2, true), 0, state(4, 14, 1, 3, true)},  // not taken, carry still set
    // 13 JMPB: to b + im
    {0xD0, state(4, 9, 1, 2, true), 0, state(4, 9, 1, 9, false)},
    {0xD2, state(4, 15, 1, 2, true), 0, state(4, 15, 1, 1, true)},
    // 14 JNC: to im when the carry was clear
    {0xE7, state(4, 9, 1, 2, false), 0, state(4, 9, 1, 7, false)},
    {0xE7, state(4, 9, 1, 15, true), 0, state(4, 9, 1, 0, false)},
    // 15 JMP: to im
    {0xF3, state(4, 9, 1, 8, true), 15, state(4, 9, 1, 3, false)},
};

TEST(ProcessorClock, EveryOpcodeMovesItsSumAndCarry) {
  for (const ClockCase& c : ClockCases) {
    ProgramCodes codes{};
    codes[c.before.pc] = c.code;
    SCOPED_TRACE(::testing::Message() << "code " << std::hex << int{c.code});
    EXPECT_EQ(Processor(codes).clock(c.before, c.in), c.after);
  }
}

// Records every clock it is shown, up to `wanted`.
class Recorder : public ClockObserver {
 public:
  explicit Recorder(std::size_t wanted = SIZE_MAX) : wanted_(wanted) {}
  bool observe(const ClockRecord& record) override {
    records.push_back(record);
    return records.size() < wanted_;
  }
  std::vector<ClockRecord> records;

 private:
  std::size_t wanted_;
};

// examples/counter.asm: MOV B, 0000 / OUT B / ADD B, 0001 / JMP 0001.
constexpr ProgramCodes Counter = {0x70, 0x90, 0x51, 0xF1};
// examples/timer.asm: OUT 0001 / ADD A, 0001 / JNC 0001 / OUT 1111 / JMP 0011.
constexpr ProgramCodes Timer = {0xB1, 0x01, 0xE1, 0xBF, 0xF3};

TEST(ProcessorRun, CounterShowsTheCountEveryThreeClocks) {
  Recorder recorder;
  const ExecutionEnd outcome =
      Processor(Counter).run(InputSchedule(), {.clocks = 7, .observer = &recorder});
  std::vector<int> outs;
  std::vector<int> pcs;
  for (const ClockRecord& record : recorder.records) {
    outs.push_back(record.after.out);
    pcs.push_back(record.after.pc);
  }
  EXPECT_EQ(outs, (std::vector<int>{0, 0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(pcs, (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
  EXPECT_EQ(recorder.records[4].clock, 5U);
  EXPECT_EQ(recorder.records[4].address, 1);
  EXPECT_EQ(recorder.records[4].code, 0x90);
  EXPECT_EQ(outcome.clocks, 7U);
  EXPECT_FALSE(outcome.halted);
}

TEST(ProcessorRun, TimerLightsAllLampsAfterTheCarryAndAlternates) {
  Recorder recorder;
  const ExecutionEnd outcome =
      Processor(Timer).run(InputSchedule(), {.clocks = 40, .observer = &recorder});
  ASSERT_EQ(recorder.records.size(), 40U);
  const auto after = [&](int clock) {
    return recorder.records.at(static_cast<std::size_t>(clock - 1)).after;
  };
  EXPECT_EQ(after(1), state(0, 0, 1, 1, false));
  for (int count = 1; count < 16; ++count) {
    EXPECT_EQ(after(2 * count), state(count, 0, 1, 2, false));
    EXPECT_EQ(after(2 * count + 1), state(count, 0, 1, 1, false));
  }
  EXPECT_EQ(after(32), state(0, 0, 1, 2, true));
  EXPECT_EQ(after(33), state(0, 0, 1, 3, false));
  EXPECT_EQ(after(34), state(0, 0, 15, 4, false));
  for (int clock = 35; clock <= 40; ++clock) {
    EXPECT_EQ(after(clock).pc, clock % 2 == 1 ? 3 : 4);
  }
  EXPECT_FALSE(outcome.halted);
  EXPECT_EQ(outcome.clocks, 40U);
}

InputSchedule scheduleOf(std::initializer_list<InputChange> changes) {
  InputSchedule schedule;
  for (const InputChange& change : changes) {
    EXPECT_EQ(schedule.add(change.fromClock, change.in), std::nullopt);
  }
  return schedule;
}

struct HaltCase {
  const char* name;
  ProgramCodes codes;
  InputSchedule schedule;
  bool halted;
  std::uint64_t clocks;  // of a run of up to 1000
  MachineState final;
};

TEST(ProcessorRun, HaltsOnlyWhenAClockChangesNothingAndTheSwitchesStay) {
  const HaltCase cases[] = {
      {"JMP to its own slot", {0xF0}, {}, true, 1, state(0, 0, 0, 0, false)},
      {"JNC to its own slot, no carry", {0x30, 0xE1}, {}, true, 2, state(0, 0, 0, 1, false)},
      // The carry of slot 1 makes JNC go on; the program then loops through all slots.
      {"JNC to its own slot after a carry",
       {0x3F, 0x01, 0xE2},
       {},
       false,
       1000,
       state(0, 0, 0, 8, false)},
      // The first JMP B sets the carry, so only the second leaves all as it was.
      {"JMP B to itself with a carry", {0x7F, 0xD2}, {}, true, 3, state(0, 15, 0, 1, true)},
      {"a later switch change",
       {0x20, 0xF1},
       scheduleOf({{1, 3}, {10, 5}}),
       true,
       10,
       state(3, 0, 0, 1, false)},
      {"the counter", Counter, {}, false, 1000, state(0, 333 % 16, 332 % 16, 1, false)},
  };
  for (const HaltCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ExecutionEnd outcome = Processor(c.codes).run(c.schedule, {.clocks = 1000});
    EXPECT_EQ(outcome.halted, c.halted);
    EXPECT_EQ(outcome.clocks, c.clocks);
    EXPECT_EQ(outcome.state, c.final);
  }
}

TEST(InputSchedule, RefusesWhatWouldGiveAClockTwoValuesOrNone) {
  InputSchedule schedule;
  EXPECT_EQ(schedule.add(0, 1), ScheduleError::ClockZero);
  EXPECT_EQ(schedule.add(3, 16), ScheduleError::ValueTooWide);
  EXPECT_EQ(schedule.add(3, 9), std::nullopt);
  EXPECT_EQ(schedule.add(3, 4), ScheduleError::RepeatedClock);
  EXPECT_EQ(schedule.add(2, 4), ScheduleError::OutOfOrder);
  EXPECT_EQ(schedule.add(7, 15), std::nullopt);
  ASSERT_EQ(schedule.changes().size(), 2U);
  const std::uint8_t expected[] = {0, 0, 9, 9, 9, 9, 15, 15};
  for (std::uint64_t clock = 1; clock <= 8; ++clock) {
    EXPECT_EQ(schedule.inputAt(clock), expected[clock - 1]) << "clock " << clock;
  }
  EXPECT_EQ(schedule.changeAfter(2), 3U);
  EXPECT_EQ(schedule.changeAfter(3), 7U);
  EXPECT_EQ(schedule.changeAfter(7), std::nullopt);
}

TEST(ProcessorRun, ObserverSeesTheSwitchesOfEachClock) {
  // IN A / JMP 0000: a follows the switches.
  Recorder recorder;
  const ExecutionEnd outcome =
      Processor({0x20, 0xF0})
          .run(scheduleOf({{2, 6}, {4, 9}}), {.clocks = 6, .observer = &recorder});
  std::vector<int> ins;
  for (const ClockRecord& record : recorder.records) {
    ins.push_back(record.in);
  }
  EXPECT_EQ(ins, (std::vector<int>{0, 6, 6, 9, 9, 9}));
  EXPECT_EQ(recorder.records[2].after.a, 6);  // read at clock 3, in from clock 2
  EXPECT_EQ(outcome.state.a, 9);
}

// 10^12 clocks of the counter: clock 1 clears b, then every three clocks
// show b and count it up, so after clock 1 + 3k b is k and out k - 1 (mod 16).
TEST(ProcessorRun, SkipsAheadToTheStateOfATrillionClocks) {
  constexpr std::uint64_t Clocks = 1'000'000'000'000;
  constexpr std::uint64_t Rounds = (Clocks - 1) / 3;
  static_assert((Clocks - 1) % 3 == 0);
  const ExecutionEnd outcome = Processor(Counter).run(InputSchedule(), {.clocks = Clocks});
  EXPECT_EQ(outcome.clocks, Clocks);
  EXPECT_FALSE(outcome.halted);
  EXPECT_EQ(outcome.state,
            state(0, static_cast<int>(Rounds % 16), static_cast<int>((Rounds - 1) % 16), 1, false));
}

struct RandomRun {
  ProgramCodes codes;
  InputSchedule schedule;
  std::uint64_t clocks;
};

RandomRun randomRun(std::mt19937_64& random) {
  RandomRun run;
  // Half the programs have no jump: counting registers give them long cycles.
  const bool jumpy = random() % 2 == 0;
  for (std::uint8_t& code : run.codes) {
    code = static_cast<std::uint8_t>(random() % (jumpy ? 256 : 192));
  }
  std::uint64_t clock = 1;
  for (std::uint64_t changes = random() % 4; changes > 0; --changes) {
    clock += random() % 50'000;
    (void)run.schedule.add(clock, static_cast<std::uint8_t>(random() % 16));
    ++clock;
  }
  run.clocks = random() % 400'000;
  return run;
}

TEST(ProcessorRun, SkippingAheadEndsWhereEveryClockEnds) {
  std::mt19937_64 random(17);
  for (int trial = 0; trial < 200; ++trial) {
    const RandomRun run = randomRun(random);
    const Processor processor(run.codes);
    const ExecutionEnd stepped =
        processor.run(run.schedule, {.clocks = run.clocks, .stepping = Stepping::EveryClock});
    const ExecutionEnd skipped = processor.run(run.schedule, {.clocks = run.clocks});
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    EXPECT_EQ(skipped.state, stepped.state);
    EXPECT_EQ(skipped.clocks, stepped.clocks);
    EXPECT_EQ(skipped.halted, stepped.halted);
    // Going on from the middle, after an observer that stops wanting clocks.
    const std::uint64_t half = run.clocks / 2;
    const ExecutionEnd first = processor.run(run.schedule, {.clocks = half});
    Recorder recorder(1 + random() % 100);
    const ExecutionEnd second = processor.run(run.schedule, {.clocks = run.clocks - first.clocks,
                                                             .start = first.state,
                                                             .clocksBefore = first.clocks,
                                                             .observer = &recorder});
    const ExecutionEnd resumed = first.halted ? first : second;
    EXPECT_EQ(resumed.state, stepped.state);
    EXPECT_EQ(resumed.clocks, stepped.clocks);
    if (!first.halted && !recorder.records.empty()) {
      EXPECT_EQ(recorder.records.front().clock, first.clocks + 1);
      EXPECT_EQ(recorder.records.front().after,
                processor.clock(first.state, recorder.records.front().in));
    }
  }
}

}  // namespace
}  // namespace rezaro
