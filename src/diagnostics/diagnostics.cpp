#include "diagnostics/diagnostics.h"

#include "diagnostics/console.h"
#include "diagnostics/messages.h"

namespace rezaro {

void reportError(Diagnostics& diagnostics, const ConsoleText& message) {
  diagnostics.console.printWithText(messages::errorFormat, message);
  ++diagnostics.counts.errorCount;
}

void reportWarning(Diagnostics& diagnostics, const ConsoleText& message) {
  diagnostics.console.printWithText(messages::warningFormat, message);
  ++diagnostics.counts.warningCount;
}

}  // namespace rezaro
