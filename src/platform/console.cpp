/*
 * Collects printed bytes in a 4096-byte buffer and passes them to the sink when the buffer fills
 * or on flush(), which the destructor also calls. Formatted numbers are written into a 128-byte
 * stack line first, then go through the same buffered print.
 */
#include "platform/console.h"

#include <cstdio>

#include "platform/line_ends.h"

namespace rezaro {

void Console::print(std::string_view text) {
  while (!text.empty()) {
    used_ += copyWithCrLf(text, buffer_ + used_, sizeof buffer_ - used_);
    // Leftover text means the buffer filled up, so flushing makes room for the rest.
    if (!text.empty()) {
      flush();
    }
  }
}

void Console::printWithText(std::string_view format, std::string_view text) {
  const std::size_t placeholder = format.find("%s");
  print(format.substr(0, placeholder));
  // Without "%s", the whole format has already been printed and text is dropped.
  if (placeholder != std::string_view::npos) {
    print(text);
    print(format.substr(placeholder + 2));
  }
}

// The formats and arguments are the program's own constants, checked by the
// tests, so the non-literal format is safe here.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif

void Console::printFormatted(const char* format, int number) {
  char line[LineCapacity];
  printCutToLine(line, std::snprintf(line, sizeof line, format, number));
}

void Console::printFormatted(const char* format, int number, const char* text) {
  char line[LineCapacity];
  printCutToLine(line, std::snprintf(line, sizeof line, format, number, text));
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

void Console::printCutToLine(const char* line, int length) {
  // snprintf returns the length it wanted, so a wanted length of 200 is cut to the 127 bytes
  // actually stored; zero or a negative failure prints nothing.
  if (length > 0) {
    const auto size = static_cast<std::size_t>(length);
    print(std::string_view(line, size < LineCapacity ? size : LineCapacity - 1));
  }
}

void Console::flush() {
  if (used_ > 0) {
    sink_.write(buffer_, used_);
    used_ = 0;
  }
}

}  // namespace rezaro
