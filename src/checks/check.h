#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "processor/clock_count.h"
#include "processor/input_schedule.h"
#include "processor/machine_state.h"

namespace rezaro {

// What a check expects of the machine after one clock; a value left out is
// not looked at.
struct StateAssertions {
  std::optional<std::uint8_t> out;
  std::optional<std::uint8_t> a;
  std::optional<std::uint8_t> b;
  std::optional<bool> carry;
  std::optional<std::uint8_t> pc;

  [[nodiscard]] bool empty() const { return !out && !a && !b && !carry && !pc; }
  [[nodiscard]] bool holdFor(const MachineState& state) const;

  friend bool operator==(const StateAssertions&, const StateAssertions&) = default;
};

// After N, within N, at halt (each with the state asserted), shows (the
// lamps' values in order), halts, never halts.
enum class ExpectationKind {
#define REZARO_EXPECTATION(enumerator, name, jsonName) enumerator,
#include "checks/expectation.def"
#undef REZARO_EXPECTATION
};

// One check written beside a program: a title, the switches over the clocks,
// and one expectation.
struct Check {
  std::uint64_t line = 0;  // where it is written, counting from 1
  std::string title;       // the bytes between the quotes
  InputSchedule schedule;
  ExpectationKind kind = ExpectationKind::After;
  // After and Within: N. Shows and Halts: N when "within N" is written.
  std::optional<std::uint64_t> clocks;
  StateAssertions assertions;           // After, Within, AtHalt
  std::vector<std::uint8_t> lampOrder;  // Shows: the values of `out` in order
};

}  // namespace rezaro
