#pragma once

#include <array>
#include <cstddef>

// The processor once more, straight from its table and apart from the core's
// routes, for the fuzz checks to run programs clock by clock against.
namespace rezaro::fuzz {

struct ModelState {
  int a = 0, b = 0, out = 0, pc = 0, carry = 0;
  bool operator==(const ModelState&) const = default;
};

// One clock of the instruction `code` from `state` with the switches at `in`.
inline ModelState modelClock(const ModelState& state, int code, int in) {
  const int opcode = code >> 4;
  const int immediate = code & 15;
  constexpr std::array<char, 16> Sources = {'a', 'b', 'i', '0', 'a', 'b', 'i', '0',
                                            'b', 'b', '0', '0', 'b', 'b', '0', '0'};
  const char source = Sources[static_cast<std::size_t>(opcode)];
  const int value = source == 'a' ? state.a : source == 'b' ? state.b : source == 'i' ? in : 0;
  const int sum = value + immediate;
  ModelState next = state;
  next.carry = sum > 15 ? 1 : 0;
  next.pc = (state.pc + 1) % 16;
  if (opcode < 4) {
    next.a = sum % 16;
  } else if (opcode < 8) {
    next.b = sum % 16;
  } else if (opcode < 12) {
    next.out = sum % 16;
  } else if (opcode == 13 || opcode == 15 || state.carry == 0) {
    next.pc = sum % 16;
  }
  return next;
}

}  // namespace rezaro::fuzz
