#include "processor/processor.h"

#include <algorithm>
#include <cstddef>
#include <optional>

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

PackedState pack(const MachineState& state, std::uint8_t in) {
  return {state.pc & FieldMask, state.carry ? CarryBit : 0,
          (state.a & FieldMask) << A | (state.b & FieldMask) << B | (in & FieldMask) << In |
              (state.out & FieldMask) << Out};
}

std::uint8_t field(std::uint32_t word, Field position) {
  return static_cast<std::uint8_t>(word >> position & FieldMask);
}

MachineState unpack(const PackedState& packed) {
  return {field(packed.registers, A), field(packed.registers, B), field(packed.registers, Out),
          static_cast<std::uint8_t>(packed.pc), packed.carry != 0};
}

bool sameState(const PackedState& left, const PackedState& right) {
  return left.pc == right.pc && left.carry == right.carry &&
         ((left.registers ^ right.registers) & VisibleRegisters) == 0;
}

// A clock that keeps its address is a jump taken to itself, and a jump writes
// no register: it leaves the state as it found it when it keeps the carry too.
bool keptState(const PackedState& before, const PackedState& after) {
  return after.pc == before.pc && after.carry == before.carry;
}

// One clock. The next address waits for the sum only at a jump: elsewhere it
// is the address plus one, and the branch on the slot's kind, which follows
// the program's path, is predicted, so that clocks overlap.
inline void advance(const SlotRoute* routes, PackedState& state) {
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

}  // namespace

Processor::Processor(const ProgramCodes& codes) : codes_(codes) {
  for (std::size_t slot = 0; slot < codes.size(); ++slot) {
    routes_[slot] = routeOf(codes[slot]);
  }
}

MachineState Processor::clock(const MachineState& state, std::uint8_t in) const {
  PackedState packed = pack(state, in);
  advance(routes_.data(), packed);
  return unpack(packed);
}

void RepeatWatch::see(const PackedState& state) {
  ++distance;
  if (sameState(state, mark)) {
    period = distance;
  } else if (distance == power) {
    mark = state;
    power *= 2;
    distance = 0;
  }
}

ExecutionEnd Processor::run(const InputSchedule& schedule, const ExecutionPlan& plan) const {
  Execution execution(*this, schedule, plan.start, plan.clocksBefore);
  const std::uint64_t end =
      plan.clocksBefore + std::min(plan.clocks, Execution::Endless - plan.clocksBefore);
  if (plan.observer != nullptr) {
    execution.observeTo(end, *plan.observer);
  }
  if (plan.stepping == Stepping::EveryClock) {
    execution.stepEveryClockTo(end);
  } else {
    execution.runTo(end);
  }
  return execution.end();
}

Execution::Execution(const Processor& processor, const InputSchedule& schedule,
                     const MachineState& start, std::uint64_t clocksBefore)
    : codes_(processor.codes()),
      routes_(processor.routes().data()),
      schedule_(schedule),
      state_(pack(start, 0)),
      clock_(clocksBefore) {
  enterStretch();
}

MachineState Execution::state() const { return unpack(state_); }

ExecutionEnd Execution::end() const { return {unpack(state_), clock_, halted_}; }

void Execution::enterStretch() {
  const std::uint64_t first = clock_ + 1;
  const std::uint8_t in = schedule_.inputAt(first);
  state_.registers = (state_.registers & ~(FieldMask << In)) | (in & FieldMask) << In;
  const std::optional<std::uint64_t> change = schedule_.changeAfter(first);
  stretchEnd_ = change ? *change - 1 : Endless;
  stretchStart_ = state_;
  stretchClocksBefore_ = clock_;
  watch_ = {state_};
}

StateRepeat Execution::repeat() const {
  // One walker a period ahead of the other: where they first agree, the
  // repeat begins.
  PackedState behind = stretchStart_;
  PackedState ahead = stretchStart_;
  for (std::uint64_t clock = 0; clock < watch_.period; ++clock) {
    advance(routes_, ahead);
  }
  std::uint64_t from = stretchClocksBefore_;
  while (!sameState(behind, ahead)) {
    advance(routes_, behind);
    advance(routes_, ahead);
    ++from;
  }
  return {from, watch_.period, unpack(behind)};
}

void Execution::step() {
  if (clock_ == stretchEnd_) {
    enterStretch();
  }
  const PackedState before = state_;
  advance(routes_, state_);
  ++clock_;
  halted_ = inLastStretch() && keptState(before, state_);
  if (watch_.period == 0) {
    watch_.see(state_);
  }
}

void Execution::skipTo(std::uint64_t target) {
  const std::uint64_t rest = (target - clock_) % watch_.period;
  clock_ = target - rest;
  stepWithinStretch(target);
}

void Execution::runTo(std::uint64_t target) {
  stretchByStretch(target, &Execution::runWithinStretch);
}

void Execution::stepEveryClockTo(std::uint64_t target) {
  stretchByStretch(target, &Execution::stepWithinStretch);
}

void Execution::stretchByStretch(std::uint64_t target, void (Execution::*within)(std::uint64_t)) {
  while (clock_ < target && !halted_) {
    if (clock_ == stretchEnd_) {
      enterStretch();
    }
    (this->*within)(std::min(target, stretchEnd_));
  }
}

void Execution::observeTo(std::uint64_t target, ClockObserver& observer) {
  while (clock_ < target && !halted_) {
    const auto address = static_cast<std::uint8_t>(state_.pc);
    step();
    const ClockRecord record{clock_, address, codes_[address], field(state_.registers, In),
                             unpack(state_)};
    if (!observer.observe(record)) {
      return;
    }
  }
}

// The watch for the repeat as step() keeps it, in locals so that the clocks
// overlap; once the repeat shows, whole rounds of it are skipped.
void Execution::runWithinStretch(std::uint64_t end) {
  const bool last = inLastStretch();
  PackedState state = state_;
  RepeatWatch watch = watch_;
  std::uint64_t clock = clock_;
  while (watch.period == 0 && clock < end) {
    const PackedState before = state;
    advance(routes_, state);
    ++clock;
    if (last && keptState(before, state)) {
      halted_ = true;
      break;
    }
    watch.see(state);
  }
  state_ = state;
  watch_ = watch;
  clock_ = clock;
  if (watch_.period != 0 && clock_ < end) {
    skipTo(end);
  }
}

// Every clock up to `end` within this stretch, with no watch for the repeat.
void Execution::stepWithinStretch(std::uint64_t end) {
  PackedState state = state_;
  std::uint64_t clock = clock_;
  bool halted = false;
  if (inLastStretch()) {
    while (clock < end && !halted) {
      const PackedState before = state;
      advance(routes_, state);
      ++clock;
      halted = keptState(before, state);
    }
  } else {
    for (; clock < end; ++clock) {
      advance(routes_, state);
    }
  }
  state_ = state;
  clock_ = clock;
  halted_ = halted;
}

}  // namespace rezaro
