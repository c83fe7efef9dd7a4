#pragma once

#include <cstddef>
#include <cstdint>

#include "checks/check.h"
#include "processor/machine_state.h"
#include "processor/processor.h"

namespace rezaro {

// Why a check failed, if it did.
enum class CheckShortfall {
  None,          // the check passed
  StateDiffers,  // after N, at halt: the state after `clock` is not the one asserted
  NotReached,    // within N: no clock up to `clock` had the state asserted
  RunsForEver,   // at halt, halts: from `clock` on the states repeat every `period` clocks
  NotHaltedYet,  // halts within N: still running after clock N, though it halts later
  Halted,        // never halts: the machine halts at `clock`
  OtherLamps,    // shows: `out` turned to `state.out` at `clock` instead of the next value
  LampsStay,     // shows: `out` keeps its value of `clock` for ever (`state`: at the halt or
                 // in the repeat that proves it)
  LampsLate,     // shows: the next value comes, but after `clock`, the N of "within N"
};

struct CheckOutcome {
  CheckShortfall shortfall = CheckShortfall::None;
  // Where the check was met (after N: N; within, shows: the clock that met it; at halt and
  // halts: the halting clock; never halts: where the repeat begins) or where it failed.
  std::uint64_t clock = 0;
  MachineState state;          // after `clock`, but for LampsStay
  bool halted = false;         // the machine has halted by `clock`
  std::size_t lampsShown = 0;  // shows: how many values of the order came in order
  std::uint64_t period = 0;    // RunsForEver, and never halts: the states repeat so often

  [[nodiscard]] bool passed() const { return shortfall == CheckShortfall::None; }
};

// Runs `check`'s schedule on the program in `processor` and judges the
// expectation. Exact, and bounded: a stretch of unchanged switches costs at
// most a few times 2^17 clocks, whatever clocks the check names.
[[nodiscard]] CheckOutcome evaluateCheck(const Check& check, const Processor& processor);

}  // namespace rezaro
