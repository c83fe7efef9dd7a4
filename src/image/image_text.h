#pragma once

#include <cstddef>
#include <string_view>

namespace rezaro {

// The image file's content as it accumulates, with single line feeds: 128 bit
// lines after the pass, then three clock lines and the beep line (281
// characters at most).
struct ImageText {
  static constexpr std::size_t Capacity = 292;
  char characters[Capacity] = {};
  std::size_t length = 0;

  void append(std::string_view text);
  [[nodiscard]] std::string_view view() const { return {characters, length}; }
};

// Appends the eight bit lines of a code byte, least significant bit first.
void appendCodeBits(ImageText& image, int code);

}  // namespace rezaro
