#pragma once

#include <cstdint>
#include <vector>

#include "diagnostics/messages.h"
#include "source/statement_reader.h"

namespace rezaro {

enum class Severity { Error, Warning };

// One problem found in a statement: which catalogue text tells it, whether it
// is an error or a warning, the slot whose statement drew it (SlotCount for
// the statement behind the last slot) and where its subject stands: the
// mnemonic (undefined, or lacking its immediate), the operand (the B of JNCB
// and JMPB), the immediate's four characters (its digits, or one that should
// not be there), the statement up to the byte the reader refused (a tenth
// character, a double-byte character's lead byte), or the whole statement
// behind the last slot.
struct Diagnostic {
  MessageId message = MessageId::undefinedMnemonic;
  Severity severity = Severity::Error;
  int slot = 0;
  SourceSpan subject;

  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// Told of each diagnostic as it is found, so that a listing can show it at
// once.
class DiagnosticListener {
 public:
  virtual void diagnosed(const Diagnostic& diagnostic) = 0;

 protected:
  DiagnosticListener() = default;
  ~DiagnosticListener() = default;
  DiagnosticListener(const DiagnosticListener&) = default;
  DiagnosticListener& operator=(const DiagnosticListener&) = default;
};

struct DiagnosticCounts {
  std::int32_t errorCount = 0;
  std::int32_t warningCount = 0;
};

// Collects the problems of the statements in the order found, counts them
// and tells the listener, if any.
struct Diagnostics {
  DiagnosticListener* listener = nullptr;
  int slot = 0;  // the slot whose statement is being read
  std::vector<Diagnostic> found;
  DiagnosticCounts counts;
};

void reportError(Diagnostics& diagnostics, MessageId message, const SourceSpan& subject);
void reportWarning(Diagnostics& diagnostics, MessageId message, const SourceSpan& subject);

}  // namespace rezaro
