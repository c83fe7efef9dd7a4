#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rezaro {

// Windows names files and writes its console in UTF-16; the assembler works on
// bytes. Names travel through it as UTF-8, extended to carry an unpaired
// surrogate as its own three bytes (as WTF-8 does), so that every name that
// Windows can give turns back into the very same UTF-16.

// The UTF-8 form of `wide`.
std::string utf8FromUtf16(std::u16string_view wide);

// Turns UTF-8 into UTF-16 a byte at a time, so that text cut anywhere still
// decodes whole. A byte that cannot be part of UTF-8 gives U+FFFD.
class Utf16Decoder {
 public:
  // Takes one byte; puts the units of a character it completes into `out`
  // (room for 2) and returns how many there are: 0, 1 or 2.
  std::size_t take(unsigned char byte, char16_t* out);
  // True when no character is half taken.
  [[nodiscard]] bool atBoundary() const { return missing_ == 0; }

 private:
  char32_t value_ = 0;
  int missing_ = 0;  // continuation bytes still to come
};

}  // namespace rezaro
