/*
 * A LineBuilder writes as much as fits and counts the full length. formatLine walks the format,
 * reads each conversion after a '%', and sends it to putNumber, putText or a literal put.
 */
#include "diagnostics/line_format.h"

namespace rezaro {
namespace {

// Collects a line into a fixed buffer, counting what does not fit.
class LineBuilder {
 public:
  explicit LineBuilder(std::span<char> line) : line_(line) {}
  void put(char c) {
    // The last byte of the span is reserved for the NUL that finish writes.
    if (length_ + 1 < line_.size()) {
      line_[length_] = c;
    }
    ++length_;
  }
  void put(std::string_view text) {
    for (const char c : text) {
      put(c);
    }
  }
  void repeat(char c, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      put(c);
    }
  }
  std::size_t finish() {
    if (!line_.empty()) {
      // For a cut line, the NUL goes in the last byte, just after the line.size() - 1 bytes kept.
      line_[length_ < line_.size() ? length_ : line_.size() - 1] = '\0';
    }
    return length_;
  }

 private:
  std::span<char> line_;
  std::size_t length_ = 0;
};

struct Conversion {
  bool zeroFill = false;
  std::size_t width = 0;
  char kind = '\0';
};

// Reads a conversion's flag, width and letter, starting behind the '%'.
Conversion readConversion(std::string_view format, std::size_t& at) {
  Conversion conversion;
  // A leading 0 is read as the flag, and the digits after it as the width. "%04x" gives zero fill
  // and width 4.
  if (at < format.size() && format[at] == '0') {
    conversion.zeroFill = true;
    ++at;
  }
  while (at < format.size() && format[at] >= '0' && format[at] <= '9') {
    conversion.width = conversion.width * 10 + static_cast<std::size_t>(format[at] - '0');
    ++at;
  }
  if (at < format.size()) {
    conversion.kind = format[at++];
  }
  return conversion;
}

// "%d" of an int, or "%x" of the same bits read as unsigned, as printf pads them.
void putNumber(LineBuilder& out, const Conversion& conversion, int number) {
  const bool negative = conversion.kind == 'd' && number < 0;
  const unsigned base = conversion.kind == 'x' ? 16 : 10;
  // Negating in unsigned arithmetic also gives the magnitude of the most negative int without
  // overflow.
  unsigned magnitude =
      negative ? 0U - static_cast<unsigned>(number) : static_cast<unsigned>(number);
  char digits[16];
  std::size_t count = 0;
  do {
    digits[count++] = "0123456789abcdef"[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  const std::size_t length = count + (negative ? 1 : 0);
  // For "%5d" of -42 there are two digits plus a sign, so the length is 3 and the padding is 2,
  // giving "  -42". "%05d" gives "-0042".
  const std::size_t padding = conversion.width > length ? conversion.width - length : 0;
  if (!conversion.zeroFill) {
    out.repeat(' ', padding);
  }
  if (negative) {
    out.put('-');
  }
  if (conversion.zeroFill) {
    out.repeat('0', padding);
  }
  while (count > 0) {
    out.put(digits[--count]);
  }
}

void putText(LineBuilder& out, const Conversion& conversion, std::string_view text) {
  if (conversion.width > text.size()) {
    out.repeat(' ', conversion.width - text.size());
  }
  out.put(text);
}

}  // namespace

std::size_t formatLine(std::span<char> line, std::string_view format, int number,
                       std::string_view text) {
  LineBuilder out(line);
  std::size_t at = 0;
  while (at < format.size()) {
    const char c = format[at++];
    if (c != '%') {
      out.put(c);
      continue;
    }
    const Conversion conversion = readConversion(format, at);
    if (conversion.kind == 's') {
      putText(out, conversion, text);
    } else if (conversion.kind == 'd' || conversion.kind == 'x') {
      putNumber(out, conversion, number);
    } else if (conversion.kind != '\0') {
      // Any other letter is printed as it stands. A '%' at the very end has kind '\0' and prints
      // nothing.
      out.put(conversion.kind);  // "%%"
    }
  }
  return out.finish();
}

}  // namespace rezaro
