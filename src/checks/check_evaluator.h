#pragma once

#include <cstddef>
#include <cstdint>

#include "checks/check.h"
#include "processor/machine_state.h"
#include "processor/processor.h"

namespace rezaro {

// Why a check failed, if it did (the evaluator says what `clock`, `state`
// and `period` of its outcome hold for each).
enum class CheckShortfall {
#define REZARO_CHECK_SHORTFALL(enumerator, name, jsonName) enumerator,
#include "checks/check_shortfall.def"
#undef REZARO_CHECK_SHORTFALL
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
