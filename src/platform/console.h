#pragma once

#include <cstddef>
#include <string_view>

#include "platform/host.h"

namespace rezaro {

// Everything the assembler prints. Texts are Shift_JIS bytes and pass unchanged,
// but every line feed leaves as CR LF. Output is buffered until flush().
class Console {
 public:
  explicit Console(ConsoleSink& sink) : sink_(sink) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console() { flush(); }

  void print(std::string_view text);
  // Prints `format` with its first "%s" replaced by `text`, whatever its length.
  void printWithText(std::string_view format, std::string_view text);
  // Prints a printf format that takes the given numbers and a short text; the
  // result must fit in a line of the listing.
  void printFormatted(const char* format, int number);
  void printFormatted(const char* format, int number, const char* text);
  void flush();

 private:
  static constexpr std::size_t LineCapacity = 128;
  void printCutToLine(const char* line, int length);

  ConsoleSink& sink_;
  char buffer_[4096] = {};
  std::size_t used_ = 0;
};

}  // namespace rezaro
