#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace rezaro {

// The switches of the input port take `in` from clock `fromClock` on; clock 1
// is the first clock after reset.
struct InputChange {
  std::uint64_t fromClock = 1;
  std::uint8_t in = 0;
};

enum class ScheduleError {
  ClockZero,      // clocks count from 1
  ValueTooWide,   // the port has four bits
  OutOfOrder,     // a change before the last one added
  RepeatedClock,  // a second change at the same clock
};

// The values the switches take during a run: 0000 until the first change,
// then each change's value until the next. Changes are added in clock order,
// so a schedule never holds two values for one clock.
class InputSchedule {
 public:
  InputSchedule() = default;

  // Adds a change behind the others; a refused change leaves the schedule as
  // it was and says why.
  [[nodiscard]] std::optional<ScheduleError> add(std::uint64_t fromClock, std::uint8_t in);

  // The switches during clock `clock` (1 or more).
  [[nodiscard]] std::uint8_t inputAt(std::uint64_t clock) const;
  // The first clock after `clock` at which the switches change, if any.
  [[nodiscard]] std::optional<std::uint64_t> changeAfter(std::uint64_t clock) const;
  [[nodiscard]] const std::vector<InputChange>& changes() const { return changes_; }

 private:
  std::vector<InputChange> changes_;
};

}  // namespace rezaro
