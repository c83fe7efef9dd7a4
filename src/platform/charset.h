#pragma once

namespace rezaro {

// The character set of a text: what a locale or a console's code page says,
// and what text from outside the program is judged in before it is printed.
enum class Charset {
  Utf8,      // C1 controls and bytes that form no UTF-8 are escaped
  ShiftJis,  // bytes that form no Shift_JIS character are escaped
  Unknown,   // any other set: bytes from 0x80 up may be its letters
};

// 'A' to 'Z' made small, as names of character sets are compared; every other
// byte stays as it is.
constexpr char toLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace rezaro
