/*
 * Keeps the switch changes of a run sorted by clock and answers which value holds at a clock and
 * when the next change comes. add() accepts a change only with a clock later than every one
 * already held, so the vector stays strictly increasing. That order is what lets both queries
 * share one binary search in firstAfter.
 */
#include "processor/input_schedule.h"

#include <algorithm>

namespace rezaro {

namespace {

// The first change that starts after `clock`.
std::vector<InputChange>::const_iterator firstAfter(const std::vector<InputChange>& changes,
                                                    std::uint64_t clock) {
  // The comparator asks whether `clock` lies before a change, so this finds the first change whose
  // fromClock is greater than `clock`. With changes at 3 and 7, a clock of 3 gives the change at 7
  // and a clock of 2 gives the change at 3.
  return std::upper_bound(
      changes.begin(), changes.end(), clock,
      [](std::uint64_t value, const InputChange& change) { return value < change.fromClock; });
}

}  // namespace

std::optional<ScheduleError> InputSchedule::add(std::uint64_t fromClock, std::uint8_t in) {
  if (fromClock == 0) {
    return ScheduleError::ClockZero;
  }
  if (in > 15) {
    return ScheduleError::ValueTooWide;
  }
  // An equal clock is tested first, so a second change at the last clock is reported as
  // RepeatedClock rather than OutOfOrder.
  if (!changes_.empty() && fromClock == changes_.back().fromClock) {
    return ScheduleError::RepeatedClock;
  }
  if (!changes_.empty() && fromClock < changes_.back().fromClock) {
    return ScheduleError::OutOfOrder;
  }
  changes_.push_back({fromClock, in});
  return std::nullopt;
}

std::uint8_t InputSchedule::inputAt(std::uint64_t clock) const {
  const auto after = firstAfter(changes_, clock);
  // The change before the first later one is the one in force. With changes at 3 and 7, clocks 1
  // and 2 find nothing before them and read 0000.
  return after == changes_.begin() ? 0 : std::prev(after)->in;
}

std::optional<std::uint64_t> InputSchedule::changeAfter(std::uint64_t clock) const {
  const auto after = firstAfter(changes_, clock);
  if (after == changes_.end()) {
    return std::nullopt;
  }
  return after->fromClock;
}

}  // namespace rezaro
