#pragma once

#include <cstddef>
#include <string_view>

namespace rezaro {

// The length of the Shift_JIS character from 0x80 up at the front of `text`:
// 1 for a half-width katakana, 2 for a lead byte and its trail byte, or 0 for
// a byte that starts none. Names and titles in Shift_JIS are judged by it.
inline std::size_t shiftJisSequenceLength(std::string_view text) {
  const auto byteAt = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byteAt(0);
  if (lead >= 0xA1 && lead <= 0xDF) {
    return 1;
  }
  const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  if (!isLead || text.size() < 2) {
    return 0;
  }
  const unsigned char trail = byteAt(1);
  return trail >= 0x40 && trail <= 0xFC && trail != 0x7F ? 2 : 0;
}

}  // namespace rezaro
