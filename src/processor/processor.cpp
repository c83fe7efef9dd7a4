#include "processor/processor.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace rezaro {

namespace {

// A clock works on the address, the carry and one word of registers, which
// holds a, b, in and out at fixed bit positions, with a zero field to add
// to. Each field has a clear bit above it, so that the carry of the sum lands
// in bit 4 of the shifted word without a mask.
enum Field : std::uint8_t {
  A = 0,
  B = 5,
  In = 10,
  Zero = 15,
  Out = 20,
  Pc,  // not a register field: the sum becomes the address
};

constexpr std::uint32_t FieldMask = 0xF;
constexpr std::uint32_t CarryBit = 16;
constexpr std::uint32_t VisibleRegisters = FieldMask << A | FieldMask << B | FieldMask << Out;

struct Opcode {
  Field source;
  Field destination;
  bool onlyWithoutCarry;  // a jump that is taken only when the carry is clear
};

// The data path of the sixteen opcodes.
constexpr std::array<Opcode, 16> Opcodes = {{
    {A, A, false},
    {B, A, false},
    {In, A, false},
    {Zero, A, false},
    {A, B, false},
    {B, B, false},
    {In, B, false},
    {Zero, B, false},
    {B, Out, false},
    {B, Out, false},
    {Zero, Out, false},
    {Zero, Out, false},
    {B, Pc, true},
    {B, Pc, false},
    {Zero, Pc, true},
    {Zero, Pc, false},
}};

SlotRoute routeOf(std::uint8_t code) {
  const Opcode& opcode = Opcodes[code >> 4];
  SlotRoute route;
  route.source = opcode.source;
  route.immediate = code & FieldMask;
  if (opcode.destination == Pc) {
    route.keep = ~0U;
    route.kind = opcode.onlyWithoutCarry ? SlotRoute::JumpWithoutCarry : SlotRoute::Jump;
  } else {
    route.keep = ~(FieldMask << opcode.destination);
    route.destination = opcode.destination;
  }
  return route;
}

struct Packed {
  std::uint32_t pc = 0;
  std::uint32_t carry = 0;  // CarryBit when set
  std::uint32_t registers = 0;
};

Packed pack(const MachineState& state, std::uint8_t in) {
  return {state.pc & FieldMask, state.carry ? CarryBit : 0,
          (state.a & FieldMask) << A | (state.b & FieldMask) << B | (in & FieldMask) << In |
              (state.out & FieldMask) << Out};
}

std::uint8_t field(std::uint32_t word, Field position) {
  return static_cast<std::uint8_t>(word >> position & FieldMask);
}

MachineState unpack(const Packed& packed) {
  return {field(packed.registers, A), field(packed.registers, B), field(packed.registers, Out),
          static_cast<std::uint8_t>(packed.pc), packed.carry != 0};
}

bool sameState(const Packed& left, const Packed& right) {
  return left.pc == right.pc && left.carry == right.carry &&
         ((left.registers ^ right.registers) & VisibleRegisters) == 0;
}

// A clock that keeps its address is a jump taken to itself, and a jump writes
// no register: it leaves the state as it found it when it keeps the carry too.
bool keptState(const Packed& before, const Packed& after) {
  return after.pc == before.pc && after.carry == before.carry;
}

// One clock. The next address waits for the sum only at a jump: elsewhere it
// is the address plus one, and the branch on the slot's kind, which follows
// the program's path, is predicted, so that clocks overlap.
inline void step(const SlotRoute* routes, Packed& state) {
  const SlotRoute& route = routes[state.pc];
  const std::uint32_t sum = (state.registers >> route.source) + route.immediate;
  std::uint32_t next = (state.pc + 1) & FieldMask;
  if (route.kind == SlotRoute::Write) {
    state.registers = (state.registers & route.keep) | (sum & FieldMask) << route.destination;
  } else if (route.kind == SlotRoute::Jump || state.carry == 0) {
    next = sum & FieldMask;
  }
  state.carry = sum & CarryBit;
  state.pc = next;
}

// A run, one stretch of unchanging switches after another.
class Execution {
 public:
  Execution(const Processor& processor, const InputSchedule& schedule, const ExecutionPlan& plan)
      : processor_(processor),
        routes_(processor.routes().data()),
        schedule_(schedule),
        observer_(plan.observer),
        stepping_(plan.stepping),
        state_(pack(plan.start, 0)),
        clock_(plan.clocksBefore),
        end_(plan.clocksBefore +
             std::min(plan.clocks, std::numeric_limits<std::uint64_t>::max() - plan.clocksBefore)) {
  }

  ExecutionEnd toEnd() {
    while (clock_ < end_) {
      setSwitches(schedule_.inputAt(clock_ + 1));
      const std::optional<std::uint64_t> change = schedule_.changeAfter(clock_ + 1);
      // With no later change, a repeated state is a halt; before one, it lasts
      // only until the change.
      const bool last = !change;
      if (runStretch(last ? end_ : std::min(end_, *change - 1), last)) {
        return {unpack(state_), clock_, true};
      }
    }
    return {unpack(state_), clock_, false};
  }

 private:
  void setSwitches(std::uint8_t in) {
    state_.registers = (state_.registers & ~(FieldMask << In)) | (in & FieldMask) << In;
  }

  // Runs to clock `end` with the switches as they are; true at a halt.
  bool runStretch(std::uint64_t end, bool last) {
    if (observeTo(end, last)) {
      return true;
    }
    return stepping_ == Stepping::EveryClock ? stepTo(end, last) : skipTo(end, last);
  }

  bool observeTo(std::uint64_t end, bool last) {
    while (observer_ != nullptr && clock_ < end) {
      const Packed before = state_;
      step(routes_, state_);
      ++clock_;
      const auto address = static_cast<std::uint8_t>(before.pc);
      const ClockRecord record{clock_, address, processor_.codes()[address],
                               field(state_.registers, In), unpack(state_)};
      if (!observer_->observe(record)) {
        observer_ = nullptr;
      }
      if (last && keptState(before, state_)) {
        return true;
      }
    }
    return false;
  }

  bool stepTo(std::uint64_t end, bool last) {
    Packed state = state_;
    std::uint64_t clock = clock_;
    bool halted = false;
    if (last) {
      while (clock < end && !halted) {
        const Packed before = state;
        step(routes_, state);
        ++clock;
        halted = keptState(before, state);
      }
    } else {
      for (; clock < end; ++clock) {
        step(routes_, state);
      }
    }
    state_ = state;
    clock_ = clock;
    return halted;
  }

  // Steps while comparing each state with a mark set at clocks that double
  // their distance (Brent's method): a state seen again repeats every
  // `length` clocks, so whole rounds of it are skipped. At most 2^17 states
  // exist for fixed switches, so the repeat shows within a few times that.
  bool skipTo(std::uint64_t end, bool last) {
    Packed mark = state_;
    std::uint64_t power = 1;
    std::uint64_t length = 0;
    while (clock_ < end) {
      const Packed before = state_;
      step(routes_, state_);
      ++clock_;
      if (last && keptState(before, state_)) {
        return true;
      }
      ++length;
      if (sameState(state_, mark)) {
        clock_ = end - (end - clock_) % length;
        return stepTo(end, false);
      }
      if (length == power) {
        mark = state_;
        power *= 2;
        length = 0;
      }
    }
    return false;
  }

  const Processor& processor_;
  const SlotRoute* routes_;
  const InputSchedule& schedule_;
  ClockObserver* observer_;
  Stepping stepping_;
  Packed state_;
  std::uint64_t clock_;
  std::uint64_t end_;
};

}  // namespace

Processor::Processor(const ProgramCodes& codes) : codes_(codes) {
  for (std::size_t slot = 0; slot < codes.size(); ++slot) {
    routes_[slot] = routeOf(codes[slot]);
  }
}

MachineState Processor::clock(const MachineState& state, std::uint8_t in) const {
  Packed packed = pack(state, in);
  step(routes_.data(), packed);
  return unpack(packed);
}

ExecutionEnd Processor::run(const InputSchedule& schedule, const ExecutionPlan& plan) const {
  return Execution(*this, schedule, plan).toEnd();
}

}  // namespace rezaro
