#pragma once

#include <cstddef>
#include <string_view>

namespace rezaro {

// The length of the well-formed UTF-8 sequence of two to four bytes at the
// front of `text`, or 0: an ASCII byte, a stray or overlong byte, a surrogate,
// a value past U+10FFFF, or a sequence cut short. Names shown on a terminal
// and titles written into JSON are both judged by it.
inline std::size_t utf8SequenceLength(std::string_view text) {
  const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byteAt(0);
  std::size_t length = 0;
  unsigned char low = 0x80;   // the range of the second byte, which rules out
  unsigned char high = 0xBF;  // overlong forms, surrogates and values past U+10FFFF
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  } else {
    return 0;
  }
  if (text.size() < length || byteAt(1) < low || byteAt(1) > high) {
    return 0;
  }
  for (std::size_t at = 2; at < length; ++at) {
    if (byteAt(at) < 0x80 || byteAt(at) > 0xBF) {
      return 0;
    }
  }
  return length;
}

}  // namespace rezaro
