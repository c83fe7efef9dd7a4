#pragma once

#include <array>
#include <cstdint>

#include "source/directive_line.h"

namespace rezaro {

// A program as an image file holds it: the code bytes of the sixteen slots,
// in slot order, and the settings of the clock and beep lines.
struct ProgramImage {
  std::array<std::uint8_t, 16> codes{};
  DirectiveSettings settings;
};

}  // namespace rezaro
