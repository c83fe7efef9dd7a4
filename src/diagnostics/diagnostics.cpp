/*
 * Each report prints its message inside the error or warning format, counts it and remembers its
 * address.
 */
#include "diagnostics/diagnostics.h"

#include "diagnostics/console.h"
#include "diagnostics/messages.h"

namespace rezaro {

void reportError(Diagnostics& diagnostics, const ConsoleText& message) {
  diagnostics.console.printWithText(messages::errorFormat, message);
  ++diagnostics.counts.errorCount;
  // Only the address is kept, so the message must outlive any use of lastError.
  diagnostics.lastError = &message;
}

void reportWarning(Diagnostics& diagnostics, const ConsoleText& message) {
  diagnostics.console.printWithText(messages::warningFormat, message);
  ++diagnostics.counts.warningCount;
  diagnostics.lastWarning = &message;
}

}  // namespace rezaro
