#pragma once

#include <cstdint>
#include <limits>

#include "processor/input_schedule.h"
#include "processor/machine_state.h"
#include "processor/processor.h"

namespace rezaro {

// A run of one program under one schedule, one clock at a time, that notices
// when the states of a stretch of unchanged switches begin to repeat: with
// the switches fixed the machine has at most 2^17 states, so every stretch
// repeats within a few times that, and what follows can be skipped.
class MachineWalk {
 public:
  // The states from clock `from` on repeat every `period` clocks, and
  // `from` is the first clock of which this holds.
  struct Repeat {
    std::uint64_t from = 0;
    std::uint64_t period = 0;
    MachineState state;  // after clock `from`
  };

  static constexpr std::uint64_t Endless = std::numeric_limits<std::uint64_t>::max();

  MachineWalk(const Processor& processor, const InputSchedule& schedule);

  [[nodiscard]] std::uint64_t clock() const { return clock_; }  // clocks since reset
  [[nodiscard]] const MachineState& state() const { return state_; }
  // The last clock left the state as it was, and the switches change no more.
  [[nodiscard]] bool halted() const { return halted_; }
  // Once not 0: the states of this stretch repeat with this period, so every
  // state the stretch will still reach was reached in the last period() clocks.
  [[nodiscard]] std::uint64_t period() const { return period_; }
  // The last clock of this stretch; Endless when the switches change no more.
  [[nodiscard]] std::uint64_t stretchEnd() const { return stretchEnd_; }
  [[nodiscard]] bool inLastStretch() const { return stretchEnd_ == Endless; }

  // Where the repeat of this stretch begins; once period() is not 0. Costs
  // as many clocks as have passed in the stretch and one period more.
  [[nodiscard]] Repeat repeat() const;

  // One clock. Not after a halt.
  void step();
  // Ahead to `target`, within this stretch, once its states repeat.
  void skipTo(std::uint64_t target);
  // Ahead to `target`, or to the halt before it.
  void runTo(std::uint64_t target);

 private:
  void enterStretch();
  void watchForRepeat();

  const Processor& processor_;
  const InputSchedule& schedule_;
  MachineState state_{};
  std::uint64_t clock_ = 0;
  bool halted_ = false;
  std::uint8_t in_ = 0;
  std::uint64_t stretchEnd_ = 0;
  MachineState stretchStart_{};  // the state before the stretch's first clock
  std::uint64_t stretchClocksBefore_ = 0;
  // Brent's method: the state is compared with a mark that moves on each
  // time the distance to it reaches the next power of two.
  MachineState mark_{};
  std::uint64_t power_ = 1;
  std::uint64_t distance_ = 0;
  std::uint64_t period_ = 0;
};

}  // namespace rezaro
