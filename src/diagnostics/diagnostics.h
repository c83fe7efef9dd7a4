#pragma once

#include <cstdint>

#include "diagnostics/console_text.h"

namespace rezaro {

class Console;

struct DiagnosticCounts {
  std::int32_t errorCount = 0;
  std::int32_t warningCount = 0;
};

// Reports problems in statements where the listing stands, and counts them.
// The last message of each kind is kept, so that the pass can tell an
// embedding program which problem a slot drew.
struct Diagnostics {
  Console& console;
  DiagnosticCounts counts;
  const ConsoleText* lastError = nullptr;
  const ConsoleText* lastWarning = nullptr;
};

// Prints "エラー：<message>  " and leaves the line open.
void reportError(Diagnostics& diagnostics, const ConsoleText& message);
// Prints "警告：<message>", ends the line and indents under the listing prefix.
void reportWarning(Diagnostics& diagnostics, const ConsoleText& message);

}  // namespace rezaro
