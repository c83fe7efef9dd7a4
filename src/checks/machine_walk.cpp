/*
 * Steps the machine one clock at a time through stretches in which the schedule keeps the input
 * fixed, and uses Brent's method to detect when a stretch's states begin to cycle. Once a period
 * is known, runTo jumps whole periods through skipTo. enterStretch resets the detector whenever
 * the input changes, because a cycle found under one input says nothing about the next.
 */
#include "checks/machine_walk.h"

#include <algorithm>

namespace rezaro {

MachineWalk::MachineWalk(const Processor& processor, const InputSchedule& schedule)
    : processor_(processor), schedule_(schedule) {
  enterStretch();
}

void MachineWalk::enterStretch() {
  const std::uint64_t first = clock_ + 1;
  in_ = schedule_.inputAt(first);
  const std::optional<std::uint64_t> change = schedule_.changeAfter(first);
  // changeAfter gives the first clock of the new input, so this stretch ends one clock earlier.
  stretchEnd_ = change ? *change - 1 : Endless;
  stretchStart_ = state_;
  stretchClocksBefore_ = clock_;
  mark_ = state_;
  power_ = 1;
  distance_ = 0;
  period_ = 0;
}

MachineWalk::Repeat MachineWalk::repeat() const {
  // One walker a period ahead of the other: where they first agree, the
  // repeat begins.
  MachineState behind = stretchStart_;
  MachineState ahead = stretchStart_;
  for (std::uint64_t clock = 0; clock < period_; ++clock) {
    ahead = processor_.clock(ahead, in_);
  }
  std::uint64_t from = stretchClocksBefore_;
  while (behind != ahead) {
    behind = processor_.clock(behind, in_);
    ahead = processor_.clock(ahead, in_);
    ++from;
  }
  return {from, period_, behind};
}

void MachineWalk::step() {
  if (clock_ == stretchEnd_) {
    enterStretch();
  }
  const MachineState before = state_;
  state_ = processor_.clock(state_, in_);
  ++clock_;
  // A state that does not change counts as a halt only in the last stretch, since a later input
  // could still move the machine.
  halted_ = inLastStretch() && state_ == before;
  if (period_ == 0) {
    watchForRepeat();
  }
}

void MachineWalk::watchForRepeat() {
  ++distance_;
  if (state_ == mark_) {
    period_ = distance_;
  } else if (distance_ == power_) {
    mark_ = state_;
    power_ *= 2;
    distance_ = 0;
  }
}

void MachineWalk::skipTo(std::uint64_t target) {
  // Needs period_ not 0. Example: clock 10, period 4, target 25: rest is 15 % 4 = 3, the clock
  // jumps to 22, and three real steps reach 25 with the right state.
  const std::uint64_t rest = (target - clock_) % period_;
  clock_ = target - rest;
  for (std::uint64_t clock = 0; clock < rest; ++clock) {
    step();
  }
}

void MachineWalk::runTo(std::uint64_t target) {
  while (clock_ < target && !halted_) {
    if (period_ != 0) {
      // Skipping stops at stretchEnd_, so a period is never applied under the next input. The step
      // that follows enters the new stretch.
      skipTo(std::min(target, stretchEnd_));
      if (clock_ == target) {
        return;
      }
    }
    step();
  }
}

}  // namespace rezaro
