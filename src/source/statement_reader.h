#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rezaro {

class SourceStream;
struct Diagnostics;

// Where a diagnostic's subject stands: a source line (1 for the first) and
// the bytes [begin, end) within it, counted from 0 as the assembler reads the
// line: every byte but CR, so that a CR LF source gives the same columns as
// its LF copy. A Shift_JIS character counts two, a tab one.
struct SourceSpan {
  std::uint64_t line = 0;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;

  friend bool operator==(const SourceSpan&, const SourceSpan&) = default;
};

// One statement as the reader yields it: 1 to 9 characters of 'A'..'Z' and
// '0'..'9', or "NOP" for a NOP, the end of the source or a rejected statement.
struct StatementText {
  static constexpr std::size_t Capacity = 10;  // nine characters and the zero
  char characters[Capacity] = {};
  std::uint64_t line = 0;  // the source line it was read from; 0 behind the end of the source
  std::uint64_t columns[Capacity] = {};  // the column of each character, as SourceSpan counts

  [[nodiscard]] std::string_view view() const { return characters; }
  // The characters [first, last) as they stand in the source, from the
  // column of the first to behind the last.
  [[nodiscard]] SourceSpan span(std::size_t first, std::size_t last) const {
    return {line, columns[first], columns[last - 1] + 1};
  }
};

// Consumes bytes through `wanted`, a line feed or the end of the input.
// True when `wanted` came before any line feed; never for the line feed itself.
bool skipUntil(SourceStream& source, int wanted);

// Reads the next statement, consuming whole lines, and reports a double-byte
// character or a tenth letter or digit.
void readStatement(StatementText& text, SourceStream& source, Diagnostics& diagnostics);

}  // namespace rezaro
