// The embedding API's image files, disassembly and machine.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "embed/rezaro.h"

namespace rezaro::embed {

// gtest finds this PrintTo through argument-dependent lookup, so failed comparisons print the
// registers; int{} keeps the byte-sized fields from printing as characters.
void PrintTo(const MachineState& s, std::ostream* os) {
  *os << "{a " << int{s.a} << ", b " << int{s.b} << ", out " << int{s.out} << ", pc " << int{s.pc}
      << ", carry " << s.carry << "}";
}

namespace {

// examples/counter.asm: MOVB 0000, OUTB, ADDB 0001, JMP 0001.
const Program Counter{{0x70, 0x90, 0x51, 0xF1}, {Clock::Manual, true}};

TEST(EmbedImage, ReadsWhatTheAssemblerWritesAndWritesItAgain) {
  // The ";@CLOCK=10BEEP=0" line is a directive whose settings the read program must carry:
  // TenHertz and beep off.
  const Assembly assembly = assemble(";@CLOCK=10BEEP=0\nMOVA 0101\nJMP 0000\n", "p.asm");
  ASSERT_TRUE(assembly.image);
  const auto read = readImage(*assembly.image);
  ASSERT_TRUE(std::holds_alternative<Program>(read));
  const Program& program = std::get<Program>(read);
  EXPECT_EQ(program.codes[0], 0x35);
  EXPECT_EQ(program.codes[1], 0xF0);
  EXPECT_EQ(program.settings.clock, Clock::TenHertz);
  EXPECT_FALSE(program.settings.beep);
  // Formatting the read program reproduces the assembler's image byte for byte.
  EXPECT_EQ(formatImage(program), *assembly.image);
}

TEST(EmbedImage, ErrorSaysWhereAndWhatInBothLanguages) {
  std::string image = formatImage(Counter);
  image[3 * 20] = '7';  // line 21: bit 4 of slot 2
  const auto read = readImage(image);
  ASSERT_TRUE(std::holds_alternative<ImageError>(read));
  const ImageError& error = std::get<ImageError>(read);
  EXPECT_EQ(error.problem, ImageProblem::BitExpected);
  EXPECT_EQ(error.line, 21U);
  EXPECT_EQ(error.english, "line 21: expected 0 or 1 (slot 2, bit 4)");
  EXPECT_EQ(error.japanese, "21 行目: 0 か 1 が必要です (スロット 2 のビット 4)");
}

// roundTrip says whether the source assembles back to the same image. unwritableSlots lists the
// slots that prevent it, here 1 and 2 of the three codes.
TEST(EmbedDisassembly, SaysWhetherTheSourceAssemblesBack) {
  const Disassembly counter = disassemble(Counter);
  EXPECT_EQ(counter.source, "MOV B, 0000\nOUT B\nADD B, 0001\nJMP 0001\n");
  EXPECT_TRUE(counter.roundTrip);
  EXPECT_EQ(assemble(counter.source, "c.asm").image, formatImage(Counter));
  const Disassembly unwritable = disassemble({{0x00, 0x83, 0xA0}, {}});
  EXPECT_FALSE(unwritable.roundTrip);
  EXPECT_EQ(unwritable.unwritableSlots, (std::vector<int>{1, 2}));
}

// Clock 1 runs MOVB and clock 2 OUTB. Clocks 3 and 4 run ADDB and JMP back to slot 1, so out first
// becomes 1 at clock 5, matching outs.
TEST(EmbedMachine, StepsAndStepsBackThroughAKeptHistory) {
  Machine machine(Counter);
  std::vector<std::pair<MachineState, std::uint64_t>> history;
  std::vector<int> outs;
  for (int clock = 1; clock <= 7; ++clock) {
    // history[i] is the state and count before clock i+1, so history[3] is the state after clock
    // 3.
    history.emplace_back(machine.state(), machine.clocks());
    const Step step = machine.step(0).value();
    EXPECT_EQ(step.step, static_cast<std::uint64_t>(clock));
    EXPECT_EQ(step.after, machine.state());
    outs.push_back(machine.state().out);
  }
  EXPECT_EQ(outs, (std::vector<int>{0, 0, 0, 0, 1, 1, 1}));
  EXPECT_FALSE(machine.halted());
  const MachineState seventh = machine.state();
  machine.restore(history[3].first, history[3].second);  // back to after clock 3
  EXPECT_EQ(machine.clocks(), 3U);
  for (int clock = 4; clock <= 7; ++clock) {
    ASSERT_TRUE(machine.step(0));
  }
  // Stepping again from the restored state reaches the same seventh state.
  EXPECT_EQ(machine.state(), seventh);
  machine.reset();
  EXPECT_EQ(machine.state(), MachineState{});
  EXPECT_EQ(machine.clocks(), 0U);

  // A jump to its own slot halts the machine, yet the step still runs and reports slot 0 as its
  // address.
  Machine stay({{0xF0}, {}});  // JMP 0000
  EXPECT_EQ(stay.step(9)->address, 0);
  EXPECT_TRUE(stay.halted());
}

// A run with a schedule, recorded, is the clocks that step() gives with the
// schedule's switches; a breakpoint stops before its slot, never before the
// run's first clock.
TEST(EmbedMachine, RunsAreTheSameClocksAsSteps) {
  // A fixed seed makes every run test the same fifty random programs.
  std::mt19937 random(5);
  for (int trial = 0; trial < 50; ++trial) {
    Program program;
    for (std::uint8_t& code : program.codes) {
      code = static_cast<std::uint8_t>(random() % 256);
    }
    RunRequest request;
    request.clocks = 200;
    request.in = 3;
    request.schedule = {{40, 9}, {41, 12}, {150, 0}};
    request.recordSteps = true;
    Machine running(program);
    const RunResult result = running.run(request).value();
    Machine stepping(program);
    for (const Step& recorded : result.steps) {
      // This applies the schedule by hand: 3 before clock 40, 9 at clock 40 only because 41
      // switches to 12, and 0 from clock 150 on.
      const std::uint8_t in = recorded.step < 40    ? 3
                              : recorded.step == 40 ? 9
                              : recorded.step < 150 ? 12
                                                    : 0;
      const Step step = stepping.step(in).value();
      EXPECT_EQ(step.after, recorded.after) << "trial " << trial << " clock " << step.step;
      EXPECT_EQ(step.in, recorded.in);
    }
    EXPECT_EQ(running.state(), stepping.state());
    EXPECT_EQ(result.stop == RunStop::Halt, running.halted());
    // Without a halt, all 200 requested clocks are recorded; with one, as many as the machine ran.
    EXPECT_EQ(result.steps.size(), result.stop == RunStop::Halt ? running.clocks() : 200U);
  }
  Machine machine(Counter);
  RunRequest toSlot2;
  toSlot2.clocks = 100;
  // stopBefore is a mask of slots, bit 2 for slot 2. The counter reaches slot 2 after clocks 1 and
  // 2, so it stops with 2 clocks run.
  toSlot2.stopBefore = 1 << 2;
  EXPECT_EQ(machine.run(toSlot2)->stop, RunStop::Breakpoint);
  EXPECT_EQ(machine.clocks(), 2U);
  // Starting on the breakpoint, the run executes that slot first. Clocks 3, 4 and 5 run ADDB, JMP
  // and OUTB, returning to slot 2 with 5 clocks counted.
  EXPECT_EQ(machine.run(toSlot2)->stop, RunStop::Breakpoint);  // on from the breakpoint
  EXPECT_EQ(machine.clocks(), 5U);
}

TEST(EmbedMachine, TrillionClocksAndRefusedSwitches) {
  Machine machine(Counter);
  RunRequest far;
  far.clocks = 1'000'000'000'000;
  EXPECT_EQ(machine.run(far)->stop, RunStop::Limit);
  EXPECT_EQ(machine.clocks(), far.clocks);
  // Clock 1 is MOVB, and each later group of three clocks is one OUTB, ADDB, JMP round. After
  // 1000000000000 clocks, 333333333333 complete rounds have each added 1 to b. out holds b from
  // one round earlier, and pc is back at 1.
  const std::uint64_t rounds = (far.clocks - 1) / 3;
  EXPECT_EQ(machine.state(),
            (MachineState{0, static_cast<std::uint8_t>(rounds % 16),
                          static_cast<std::uint8_t>((rounds - 1) % 16), 1, false}));
  // Each of these schedules is refused before any clock runs: falling clocks, a repeated clock,
  // clock 0 and a switch value of 16.
  for (const std::vector<InputChange>& schedule :
       {std::vector<InputChange>{{5, 1}, {3, 2}}, std::vector<InputChange>{{5, 1}, {5, 2}},
        std::vector<InputChange>{{0, 1}}, std::vector<InputChange>{{2, 16}}}) {
    RunRequest request;
    request.clocks = 10;
    request.schedule = schedule;
    Machine fresh(Counter);
    EXPECT_FALSE(fresh.run(request));
    EXPECT_EQ(fresh.clocks(), 0U);
  }
  // Switches past 15 are refused the same way by a run and by a step.
  Machine fresh(Counter);
  RunRequest wide;
  wide.clocks = 10;
  wide.in = 16;
  EXPECT_FALSE(fresh.run(wide));
  EXPECT_FALSE(fresh.step(16));
  EXPECT_EQ(fresh.clocks(), 0U);
  EXPECT_TRUE(fresh.step(15));
}

}  // namespace
}  // namespace rezaro::embed
