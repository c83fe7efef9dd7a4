#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "diagnostics/console_style.h"
#include "diagnostics/console_text.h"
#include "platform/host.h"

namespace rezaro {

// Everything the assembler prints. Catalogue texts are printed in the form the
// sink's style asks for (Shift_JIS bytes, or UTF-8 with colours on a terminal);
// names from the command line go through the sink's own encoding of names.
// Every line feed leaves as CR LF. Output is buffered until flush(), or goes
// out at every print on a terminal.
class Console {
 public:
  explicit Console(ConsoleSink& sink) : Console(sink, chooseConsoleStyle(sink.terminalFacts())) {}
  Console(ConsoleSink& sink, ConsoleStyle style) : sink_(sink), style_(style) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console() { flush(); }

  void print(const ConsoleText& text);
  // Prints `format` with its first "%s" replaced by `name`, whatever its length.
  void printWithText(const ConsoleText& format, std::string_view name);
  // Prints `format` with its first "%s" replaced by another catalogue text.
  void printWithText(const ConsoleText& format, const ConsoleText& text);
  // Prints a catalogue format that takes the given number and a short ASCII text;
  // the result must fit in a line of the listing.
  void printFormatted(const ConsoleText& format, int number);
  void printFormatted(const ConsoleText& format, int number, const char* text);
  // Names where the listing entry just printed stands in the source, as
  // "name:line" (the form terminals and editors link to), set off by two
  // blanks from the text before and after it; only if the style asks for it.
  void printSourceLine(std::string_view name, std::uint64_t line);
  void flush();

 private:
  static constexpr std::size_t LineCapacity = 128;

  [[nodiscard]] std::string_view formOf(const ConsoleText& text) const;
  // What fills a format's "%s": a name from the command line or a catalogue text.
  struct Fill {
    std::string_view text;
    bool isName = false;
  };
  void printFilled(const ConsoleText& format, Fill fill);
  void printWhole(TextKind kind, std::string_view text);
  void printParts(TextKind kind, std::string_view head, Fill fill, std::string_view tail);
  void printCutToLine(TextKind kind, const char* line, std::size_t length);
  void append(std::string_view text);
  void appendName(std::string_view name);
  void appendEncodedName(std::string_view name);
  void settle();

  ConsoleSink& sink_;
  ConsoleStyle style_;
  char buffer_[4096] = {};
  std::size_t used_ = 0;
  char lastByte_ = '\n';  // the last byte printed
  bool gapOwed_ = false;  // two blanks go before the next text on this line
};

}  // namespace rezaro
