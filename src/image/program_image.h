#pragma once

#include <array>
#include <cstdint>

namespace rezaro {

// The program's slots, the processor's whole memory.
inline constexpr int SlotCount = 16;

// Which of the image file's clock lines is marked: the values are the
// emulator's, so the image file depends on them.
enum class ClockSelection {
  None = 0,     // no recognised CLOCK= setting
  Clock10 = 1,  // CLOCK=10
  Clock1 = 2,   // CLOCK=1
};

// What the directive on the source's first line chose for the image file.
struct DirectiveSettings {
  ClockSelection clockSelection = ClockSelection::None;
  bool beepEnabled = true;  // false only after BEEP=0
};

// A program as an image file holds it: the code bytes of the sixteen slots,
// in slot order, and the settings of the clock and beep lines.
struct ProgramImage {
  std::array<std::uint8_t, SlotCount> codes{};
  DirectiveSettings settings;
};

}  // namespace rezaro
