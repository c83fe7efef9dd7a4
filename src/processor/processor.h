#pragma once

#include <array>
#include <cstdint>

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

}  // namespace rezaro
