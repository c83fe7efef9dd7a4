#include "checks/check_evaluator.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace rezaro {

bool StateAssertions::holdFor(const MachineState& state) const {
  return (!out || *out == state.out) && (!a || *a == state.a) && (!b || *b == state.b) &&
         (!carry || *carry == state.carry) && (!pc || *pc == state.pc);
}

namespace {

CheckOutcome outcomeAt(const Execution& walk, CheckShortfall shortfall) {
  return {shortfall, walk.clock(), walk.state(), walk.halted()};
}

CheckOutcome repeatOutcome(const Execution& walk, CheckShortfall shortfall) {
  const StateRepeat repeat = walk.repeat();
  CheckOutcome outcome{shortfall, repeat.from, repeat.state};
  outcome.period = repeat.period;
  return outcome;
}

enum class SeekEnd {
  Found,    // the state wanted came
  Halted,   // the machine halted first
  Limit,    // the limit came first
  Repeats,  // the machine runs for ever, and every state it will reach came
};

// Runs until the state `wanted` holds after a clock (never when null), the
// machine halts, the clock reaches `limit`, or nothing new can come.
SeekEnd seek(Execution& walk, std::uint64_t limit, const StateAssertions* wanted) {
  for (;;) {
    if (wanted != nullptr && walk.clock() > 0 && wanted->holdFor(walk.state())) {
      return SeekEnd::Found;
    }
    if (walk.halted()) {
      return SeekEnd::Halted;
    }
    if (walk.clock() == limit) {
      return SeekEnd::Limit;
    }
    if (walk.period() != 0) {
      if (walk.inLastStretch()) {
        return SeekEnd::Repeats;
      }
      walk.skipTo(std::min(limit, walk.stretchEnd()));
      if (walk.clock() == limit) {
        return SeekEnd::Limit;
      }
    }
    walk.step();
  }
}

CheckOutcome after(const Check& check, Execution& walk) {
  walk.runTo(*check.clocks);
  CheckOutcome outcome =
      outcomeAt(walk, check.assertions.holdFor(walk.state()) ? CheckShortfall::None
                                                             : CheckShortfall::StateDiffers);
  outcome.clock = *check.clocks;
  return outcome;
}

CheckOutcome within(const Check& check, Execution& walk) {
  switch (seek(walk, *check.clocks, &check.assertions)) {
    case SeekEnd::Found:
      return outcomeAt(walk, CheckShortfall::None);
    case SeekEnd::Repeats:
      walk.runTo(*check.clocks);
      break;
    case SeekEnd::Halted:
    case SeekEnd::Limit:
      break;
  }
  return outcomeAt(walk, CheckShortfall::NotReached);
}

CheckOutcome atHalt(const Check& check, Execution& walk) {
  if (seek(walk, Execution::Endless, nullptr) == SeekEnd::Repeats) {
    return repeatOutcome(walk, CheckShortfall::RunsForEver);
  }
  return outcomeAt(walk, check.assertions.holdFor(walk.state()) ? CheckShortfall::None
                                                                : CheckShortfall::StateDiffers);
}

// A machine that runs for ever is told apart from one that halts later than
// the check allows.
CheckOutcome halts(const Check& check, Execution& walk) {
  const SeekEnd end = seek(walk, check.clocks.value_or(Execution::Endless), nullptr);
  if (end == SeekEnd::Limit) {
    const CheckOutcome late = outcomeAt(walk, CheckShortfall::NotHaltedYet);
    if (seek(walk, Execution::Endless, nullptr) == SeekEnd::Halted) {
      return late;
    }
  } else if (end != SeekEnd::Repeats) {
    return outcomeAt(walk, CheckShortfall::None);
  }
  return repeatOutcome(walk, CheckShortfall::RunsForEver);
}

CheckOutcome neverHalts(Execution& walk) {
  if (seek(walk, Execution::Endless, nullptr) == SeekEnd::Halted) {
    return outcomeAt(walk, CheckShortfall::Halted);
  }
  return repeatOutcome(walk, CheckShortfall::None);
}

// Follows the values the lamps show, repeats collapsed, against the order
// the check expects.
class LampOrder {
 public:
  enum class Seen { Same, Next, Complete, Other };

  explicit LampOrder(const std::vector<std::uint8_t>& order) : order_(order) {}

  Seen see(std::uint8_t out, std::uint64_t clock) {
    if (last_ == out) {
      return Seen::Same;
    }
    last_ = out;
    shownAt_ = clock;
    if (out != order_[shown_]) {
      return Seen::Other;
    }
    return ++shown_ == order_.size() ? Seen::Complete : Seen::Next;
  }

  [[nodiscard]] std::size_t shown() const { return shown_; }
  [[nodiscard]] std::uint64_t shownAt() const { return shownAt_; }

 private:
  const std::vector<std::uint8_t>& order_;
  std::optional<std::uint8_t> last_;  // none before the first clock
  std::size_t shown_ = 0;
  std::uint64_t shownAt_ = 0;
};

// The lamps over the clocks. Once a stretch's states repeat, one period is
// stepped through to learn the changes of `out` within it; the rest of the
// stretch repeats them, so they are counted out rather than stepped.
class ShowsEvaluation {
 public:
  ShowsEvaluation(const Check& check, Execution& walk)
      : walk_(walk), order_(check.lampOrder), limit_(check.clocks.value_or(Execution::Endless)) {}

  CheckOutcome outcome() {
    while (!decided_) {
      if (walk_.halted()) {
        return conclude(CheckShortfall::LampsStay, order_.shownAt());
      }
      if (walk_.clock() == limit_) {
        // Late if a further value comes at all, so the walk goes on.
        late_ = conclude(CheckShortfall::LampsLate, walk_.clock());
        limit_ = Execution::Endless;
      }
      if (walk_.period() != 0 && periodWatched()) {
        if (changes_.empty() && walk_.inLastStretch()) {
          return conclude(CheckShortfall::LampsStay, order_.shownAt());
        }
        countOutRepeats();
        continue;
      }
      walk_.step();
      see(walk_.state().out, walk_.clock());
    }
    return outcome_;
  }

 private:
  struct Change {
    std::uint64_t offset;  // clocks behind the start of the watched period
    std::uint8_t out;
  };

  // Whether a whole period of this stretch's repeat has been stepped through
  // since it was found; starts the watch when it was just found.
  bool periodWatched() {
    if (watchedFrom_ == 0 || watchedStretchEnd_ != walk_.stretchEnd()) {
      watchedFrom_ = walk_.clock();
      watchedStretchEnd_ = walk_.stretchEnd();
      changes_.clear();
      return false;
    }
    return walk_.clock() == watchedFrom_ + walk_.period();
  }

  void see(std::uint8_t out, std::uint64_t clock) {
    const LampOrder::Seen seen = order_.see(out, clock);
    if (late_ && seen != LampOrder::Seen::Same) {
      decided_ = true;
      outcome_ = *late_;
      return;
    }
    switch (seen) {
      case LampOrder::Seen::Same:
        return;
      case LampOrder::Seen::Next:
        break;
      case LampOrder::Seen::Complete:
        decide(CheckShortfall::None, clock);
        return;
      case LampOrder::Seen::Other:
        decide(CheckShortfall::OtherLamps, clock);
        return;
    }
    if (watchedFrom_ != 0 && clock > watchedFrom_) {
      changes_.push_back({clock - watchedFrom_, out});
    }
  }

  // The changes of the watched period, repeated up to the end of the
  // stretch or the limit; then the walk skips there.
  void countOutRepeats() {
    const std::uint64_t end = std::min(limit_, walk_.stretchEnd());
    const std::uint64_t period = walk_.period();
    const std::vector<Change> changes = std::move(changes_);
    changes_.clear();
    watchedFrom_ = 0;
    for (std::uint64_t start = walk_.clock(); !changes.empty(); start += period) {
      for (const Change& change : changes) {
        if (decided_ || start + change.offset > end) {
          return finishCount(end);
        }
        see(change.out, start + change.offset);
      }
    }
    finishCount(end);
  }

  void finishCount(std::uint64_t end) {
    if (!decided_) {
      walk_.skipTo(end);
    }
  }

  // The state comes from the walk, which a count leaves behind the clock.
  void decide(CheckShortfall shortfall, std::uint64_t clock) {
    if (walk_.clock() != clock) {
      walk_.skipTo(clock);
    }
    decided_ = true;
    outcome_ = {shortfall, clock, walk_.state(), walk_.halted(), order_.shown()};
  }

  CheckOutcome conclude(CheckShortfall shortfall, std::uint64_t clock) {
    CheckOutcome outcome = outcomeAt(walk_, shortfall);
    outcome.clock = clock;
    outcome.lampsShown = order_.shown();
    return outcome;
  }

  Execution& walk_;
  LampOrder order_;
  std::uint64_t limit_;
  std::uint64_t watchedFrom_ = 0;  // 0: no period watched in this stretch
  std::uint64_t watchedStretchEnd_ = 0;
  std::vector<Change> changes_;
  std::optional<CheckOutcome> late_;  // the outcome at the limit, once it has passed
  bool decided_ = false;
  CheckOutcome outcome_;
};

}  // namespace

CheckOutcome evaluateCheck(const Check& check, const Processor& processor) {
  Execution walk(processor, check.schedule);
  switch (check.kind) {
    case ExpectationKind::After:
      return after(check, walk);
    case ExpectationKind::Within:
      return within(check, walk);
    case ExpectationKind::AtHalt:
      return atHalt(check, walk);
    case ExpectationKind::Shows:
      return ShowsEvaluation(check, walk).outcome();
    case ExpectationKind::Halts:
      return halts(check, walk);
    case ExpectationKind::NeverHalts:
      break;
  }
  return neverHalts(walk);
}

}  // namespace rezaro
