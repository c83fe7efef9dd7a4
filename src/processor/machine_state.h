#pragma once

#include <cstdint>

namespace rezaro {

// What the processor holds between clocks. Registers, port and address are
// four bits wide; a default-constructed state is the state after reset.
struct MachineState {
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  std::uint8_t out = 0;  // the four lamps, bit 3 on the left
  std::uint8_t pc = 0;   // the slot of the next instruction
  bool carry = false;    // whether the last clock's addition passed 15

  friend bool operator==(const MachineState&, const MachineState&) = default;
};

}  // namespace rezaro
