#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "image/program_image.h"

namespace rezaro {

// The bytes of an image file, CR LF line ends included: 128 bit lines, three
// clock lines and the beep line, 413 bytes for every program.
struct ImageFileBytes {
  static constexpr std::size_t Size = 128 * 3 + 8 + 9 + 9 + 3;
  std::array<char, Size> bytes{};

  [[nodiscard]] std::string_view view() const { return {bytes.data(), bytes.size()}; }
};

// Lays out the image file of `image`: each slot's code as eight lines, least
// significant bit first, then the clock lines and the beep line.
[[nodiscard]] ImageFileBytes formatImage(const ProgramImage& image);

}  // namespace rezaro
