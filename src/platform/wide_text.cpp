/*
 * Converts between UTF-16 and UTF-8: utf8FromUtf16 joins surrogate pairs and encodes each value,
 * while Utf16Decoder keeps a half-taken character in value_ and missing_ across calls and emits
 * its UTF-16 units once the character completes.
 */
#include "platform/wide_text.h"

namespace rezaro {

namespace {

constexpr char16_t ReplacementCharacter = 0xFFFD;

bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t value) {
  if (value < 0x80) {
    out += static_cast<char>(value);
    return;
  }
  // The count of bytes after the lead: U+00E9 needs one and becomes C3 A9, and U+20AC needs two.
  const int continuation = value < 0x800 ? 1 : value < 0x10000 ? 2 : 3;
  static constexpr unsigned char Lead[] = {0, 0xC0, 0xE0, 0xF0};
  out += static_cast<char>(Lead[continuation] | (value >> (6 * continuation)));
  for (int shift = 6 * (continuation - 1); shift >= 0; shift -= 6) {
    out += static_cast<char>(0x80 | ((value >> shift) & 0x3F));
  }
}

}  // namespace

std::string utf8FromUtf16(std::u16string_view wide) {
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t value = wide[i];
    // An unpaired surrogate is not joined and is encoded alone as its own three bytes.
    if (isHighSurrogate(value) && i + 1 < wide.size() && isLowSurrogate(wide[i + 1])) {
      // For example, D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      value = 0x10000 + ((value - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    }
    appendUtf8(out, value);
  }
  return out;
}

std::size_t Utf16Decoder::take(unsigned char byte, char16_t* out) {
  if (missing_ > 0 && (byte & 0xC0) == 0x80) {
    value_ = (value_ << 6) | (byte & 0x3Fu);
    if (--missing_ > 0) {
      return 0;
    }
    if (value_ < 0x10000) {
      out[0] = static_cast<char16_t>(value_);
      return 1;
    }
    if (value_ > 0x10FFFF) {
      out[0] = ReplacementCharacter;
      return 1;
    }
    // Above U+FFFF the value is split into a high and a low surrogate, the reverse of the join in
    // utf8FromUtf16.
    out[0] = static_cast<char16_t>(0xD800 + ((value_ - 0x10000) >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + ((value_ - 0x10000) & 0x3FF));
    return 2;
  }
  // A character cut short by this byte shows as one replacement, and the
  // byte starts afresh.
  std::size_t count = 0;
  if (missing_ > 0) {
    out[count++] = ReplacementCharacter;
    missing_ = 0;
  }
  if (byte < 0x80) {
    out[count++] = static_cast<char16_t>(byte);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    missing_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    // The lead keeps only its payload bits: for F0..F4, missing_ is 3 and the mask is 0x07.
    value_ = byte & (0x3Fu >> missing_);
  } else {
    out[count++] = ReplacementCharacter;
  }
  return count;
}

}  // namespace rezaro
