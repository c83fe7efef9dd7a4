/*
 * Converts text between UTF-8 and code page 932 with one iconv call per string. It throws
 * std::runtime_error when the converter cannot be opened or the text does not convert.
 */
#include "support/shift_jis.h"

#include <iconv.h>

#include <stdexcept>

#include "support/crlf.h"

namespace rezaro::testing {

namespace {

std::string convert(std::string_view text, const char* from, const char* to) {
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error("iconv cannot convert between UTF-8 and CP932");
  }
  std::string input(text);
  // Allows four output bytes per input byte plus slack, then cuts the string back to what iconv
  // wrote.
  std::string output(text.size() * 4 + 16, '\0');
  char* in = input.data();
  size_t inLeft = input.size();
  char* out = output.data();
  size_t outLeft = output.size();
  const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  if (result == static_cast<size_t>(-1)) {
    throw std::runtime_error("text does not convert: " + std::string(text));
  }
  output.resize(output.size() - outLeft);
  return output;
}

}  // namespace

std::string toShiftJis(std::string_view utf8) { return convert(utf8, "UTF-8", "CP932"); }

std::string fromShiftJis(std::string_view shiftJis) { return convert(shiftJis, "CP932", "UTF-8"); }

// Converts before adding CRs. Code page 932 never uses 0x0A as a trail byte, so only real line
// feeds gain a CR.
std::string consoleBytes(std::string_view utf8) { return withCrLf(toShiftJis(utf8)); }

}  // namespace rezaro::testing
