#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace rezaro {

// Fills a catalogue format the way printf would, for the conversions the
// catalogue uses: "%d", "%x" and "%s", with a width and the "0" flag, and
// "%%". The number fills the first number conversion, `text` the "%s".
// Writes at most line.size() - 1 bytes and a NUL, and returns the whole
// length, so a caller can tell a line that was cut.
std::size_t formatLine(std::span<char> line, std::string_view format, int number,
                       std::string_view text);

}  // namespace rezaro
