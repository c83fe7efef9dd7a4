#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "processor/input_schedule.h"
#include "processor/machine_state.h"

namespace rezaro {

using ProgramCodes = std::array<std::uint8_t, 16>;

// One clock as a run observer sees it.
struct ClockRecord {
  std::uint64_t clock = 0;   // 1 for the first clock after reset
  std::uint8_t address = 0;  // the slot executed
  std::uint8_t code = 0;
  std::uint8_t in = 0;  // the switches during the clock
  MachineState after;
};

class ClockObserver {
 public:
  virtual ~ClockObserver() = default;
  // Sees one clock; returns false once it wants to see no further clock of
  // the run, which may then skip ahead.
  virtual bool observe(const ClockRecord& record) = 0;
};

enum class Stepping {
  SkipRepeats,  // once the states repeat, whole rounds of the repeat are skipped
  EveryClock,   // every clock is executed, as a benchmark of the stepping wants
};

// Which clocks the processor is to execute, from where, and who watches them.
struct ExecutionPlan {
  std::uint64_t clocks = 0;        // at most this many clocks; a halt ends the run sooner
  MachineState start{};            // the reset state unless a run goes on from elsewhere
  std::uint64_t clocksBefore = 0;  // clocks from reset to `start`: the schedule counts from reset
  ClockObserver* observer = nullptr;
  Stepping stepping = Stepping::SkipRepeats;
};

// Where an execution stopped.
struct ExecutionEnd {
  MachineState state;        // after the last clock run
  std::uint64_t clocks = 0;  // clocks from reset, the halting clock included
  // The last clock left the state as it found it and the schedule changes the
  // switches no more: the machine would stay there for ever.
  bool halted = false;
};

// How one clock at one slot moves the values: the source field, the
// immediate, and where the sum goes. Built once per program, so that a clock
// is a few table reads and one well-predicted branch.
struct alignas(8) SlotRoute {
  enum Kind : std::uint8_t {
    Write,             // the sum goes to a register field, the address moves on
    Jump,              // the sum becomes the address
    JumpWithoutCarry,  // the sum becomes the address when the carry was clear
  };
  std::uint32_t keep = 0;   // the register word's bits that the clock leaves alone
  std::uint8_t source = 0;  // bit position of the source in the register word
  std::uint8_t immediate = 0;
  std::uint8_t destination = 0;  // bit position of the destination in the register word
  Kind kind = Write;
};

// The processor with one program in it; executing never changes the program.
class Processor {
 public:
  explicit Processor(const ProgramCodes& codes);

  // One clock from `state` with the switches at `in`.
  [[nodiscard]] MachineState clock(const MachineState& state, std::uint8_t in) const;
  [[nodiscard]] ExecutionEnd run(const InputSchedule& schedule, const ExecutionPlan& plan) const;

  [[nodiscard]] const ProgramCodes& codes() const { return codes_; }
  [[nodiscard]] const std::array<SlotRoute, 16>& routes() const { return routes_; }

 private:
  ProgramCodes codes_;
  std::array<SlotRoute, 16> routes_;
};

// A state as a clock works on it: the registers a, b, in and out packed in
// one word, with the carry at one bit.
struct PackedState {
  std::uint32_t pc = 0;
  std::uint32_t carry = 0;
  std::uint32_t registers = 0;
};

// Brent's method: each state is compared with a mark that moves on each time
// the distance to it reaches the next power of two.
struct RepeatWatch {
  PackedState mark;
  std::uint64_t power = 1;
  std::uint64_t distance = 0;
  std::uint64_t period = 0;  // once the state came back to the mark: the distance

  // Sees the state after the next clock.
  void see(const PackedState& state);
};

// Where the states of a stretch of unchanged switches repeat: from clock
// `from` on they repeat every `period` clocks, and `from` is the first clock
// of which this holds.
struct StateRepeat {
  std::uint64_t from = 0;
  std::uint64_t period = 0;
  MachineState state;  // after clock `from`
};

// A run of one program under one schedule, one stretch of unchanged switches
// after another. While it steps, it watches for the states of the stretch to
// repeat: with the switches fixed the machine has at most 2^17 states, so
// every stretch repeats within a few times that, and what follows can be
// skipped.
class Execution {
 public:
  static constexpr std::uint64_t Endless = std::numeric_limits<std::uint64_t>::max();

  // From `start`, which is `clocksBefore` clocks after reset: the schedule
  // counts from reset.
  Execution(const Processor& processor, const InputSchedule& schedule,
            const MachineState& start = {}, std::uint64_t clocksBefore = 0);

  [[nodiscard]] std::uint64_t clock() const { return clock_; }  // clocks since reset
  [[nodiscard]] MachineState state() const;
  // The last clock left the state as it was, and the switches change no more.
  [[nodiscard]] bool halted() const { return halted_; }
  // Once not 0: the states of this stretch repeat with this period, so every
  // state the stretch will still reach was reached in the last period() clocks.
  [[nodiscard]] std::uint64_t period() const { return watch_.period; }
  // The last clock of this stretch; Endless when the switches change no more.
  [[nodiscard]] std::uint64_t stretchEnd() const { return stretchEnd_; }
  [[nodiscard]] bool inLastStretch() const { return stretchEnd_ == Endless; }
  [[nodiscard]] ExecutionEnd end() const;

  // Where the repeat of this stretch begins; once period() is not 0. Costs
  // as many clocks as have passed in the stretch and one period more.
  [[nodiscard]] StateRepeat repeat() const;

  // One clock. Not after a halt.
  void step();
  // Ahead to `target`, within this stretch, once its states repeat.
  void skipTo(std::uint64_t target);
  // Ahead to `target`, or to the halt before it, skipping repeats.
  void runTo(std::uint64_t target);
  // Ahead to `target`, or to the halt before it, executing every clock.
  void stepEveryClockTo(std::uint64_t target);
  // Ahead to `target`, or to the halt before it, showing each clock to
  // `observer` until it wants no more.
  void observeTo(std::uint64_t target, ClockObserver& observer);

 private:
  void enterStretch();
  // Ahead to `target`, or to the halt before it, with `within` running each
  // stretch up to its end or the target.
  void stretchByStretch(std::uint64_t target, void (Execution::*within)(std::uint64_t));
  void runWithinStretch(std::uint64_t end);
  void stepWithinStretch(std::uint64_t end);

  const ProgramCodes& codes_;
  const SlotRoute* routes_;
  const InputSchedule& schedule_;
  PackedState state_;
  std::uint64_t clock_;
  bool halted_ = false;
  std::uint64_t stretchEnd_ = 0;
  PackedState stretchStart_;  // the state before the stretch's first clock
  std::uint64_t stretchClocksBefore_ = 0;
  RepeatWatch watch_;
};

}  // namespace rezaro
