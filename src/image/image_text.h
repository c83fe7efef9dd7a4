#pragma once

#include <cstddef>
#include <string_view>

namespace rezaro {

// The image file's content as it accumulates, with single line feeds: 128 bit
// lines after the pass, then three clock lines and the beep line.
struct ImageText {
  // 128 bit lines of 2 characters, "#TRUE#\n" and twice "#FALSE#\n", the beep
  // line, and the terminating zero.
  static constexpr std::size_t Capacity = 128 * 2 + 7 + 2 * 8 + 2 + 1;
  char characters[Capacity] = {};
  std::size_t length = 0;

  // Appends `text`; a text that does not fit stops the process, since it
  // could only come from a fault in the assembler.
  void append(std::string_view text);
  [[nodiscard]] std::string_view view() const { return {characters, length}; }
};

// Appends the eight bit lines of a code byte, least significant bit first.
void appendCodeBits(ImageText& image, int code);

}  // namespace rezaro
