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
struct Diagnostics {
  Console& console;
  DiagnosticCounts counts;
};

// Prints "エラー：<message>  " and leaves the line open.
void reportError(Diagnostics& diagnostics, const ConsoleText& message);
// Prints "警告：<message>", ends the line and indents under the listing prefix.
void reportWarning(Diagnostics& diagnostics, const ConsoleText& message);

}  // namespace rezaro
