/*
 * Each report raises the error or warning count, stamps the diagnostic with the slot being read,
 * appends it to found in order and passes it on to the listener when one is set.
 */
#include "assembler/diagnostics.h"

namespace rezaro {

namespace {

void report(Diagnostics& diagnostics, const Diagnostic& diagnostic) {
  diagnostics.found.push_back(diagnostic);
  if (diagnostics.listener != nullptr) {
    diagnostics.listener->diagnosed(diagnostic);
  }
}

}  // namespace

void reportError(Diagnostics& diagnostics, MessageId message, const SourceSpan& subject) {
  ++diagnostics.counts.errorCount;
  report(diagnostics, {message, Severity::Error, diagnostics.slot, subject});
}

void reportWarning(Diagnostics& diagnostics, MessageId message, const SourceSpan& subject) {
  ++diagnostics.counts.warningCount;
  report(diagnostics, {message, Severity::Warning, diagnostics.slot, subject});
}

}  // namespace rezaro
