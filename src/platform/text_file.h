#pragma once

#include <string_view>

namespace rezaro {

enum class WriteOutcome {
  Written,
  NotOpened,   // could not be created or opened; nothing was touched
  NotWritten,  // opened, but writing, flushing or closing failed
};

// Creates or empties the file `name` and writes `text` into it in binary,
// every line feed as CR LF, checking every step through to the close.
WriteOutcome writeTextFile(const char* name, std::string_view text);

}  // namespace rezaro
