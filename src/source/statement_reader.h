#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rezaro {

class SourceStream;
struct Diagnostics;

// One statement as the reader yields it: 1 to 9 characters of 'A'..'Z' and
// '0'..'9', or "NOP" for a NOP, the end of the source or a rejected statement.
struct StatementText {
  static constexpr std::size_t Capacity = 10;  // nine characters and the zero
  char characters[Capacity] = {};
  std::uint64_t line = 0;  // the source line it was read from; 0 behind the end of the source

  [[nodiscard]] std::string_view view() const { return characters; }
};

// Consumes bytes through `wanted`, a line feed or the end of the input.
// True when `wanted` came before any line feed; never for the line feed itself.
bool skipUntil(SourceStream& source, int wanted);

// Reads the next statement, consuming whole lines, and reports a double-byte
// character or a tenth letter or digit.
void readStatement(StatementText& text, SourceStream& source, Diagnostics& diagnostics);

}  // namespace rezaro
