#include "encoding/statement_encoder.h"

#include <cstddef>

#include "diagnostics/diagnostics.h"
#include "diagnostics/messages.h"
#include "encoding/instruction_table.h"

namespace rezaro {

namespace {

constexpr std::size_t LongestMnemonic = 5;
constexpr std::size_t ImmediateDigits = 4;
constexpr int NopResult = -1;
constexpr int UndefinedResult = -256;

// The row whose mnemonic is `text`, NopResult for "NOP", or UndefinedResult
// (reported as an error). A non-regular row draws a warning.
int lookupMnemonic(std::string_view text, Diagnostics& diagnostics) {
  if (text == "NOP") {
    return NopResult;
  }
  for (std::size_t row = 0; row < InstructionTable.size(); ++row) {
    if (text == InstructionTable[row].mnemonic) {
      if (!InstructionTable[row].regular) {
        reportWarning(diagnostics, messages::nonRegularOperand);
      }
      return static_cast<int>(row);
    }
  }
  reportError(diagnostics, messages::undefinedMnemonic);
  return UndefinedResult;
}

int encodeBareForm(std::string_view statement, Diagnostics& diagnostics) {
  const int row = lookupMnemonic(statement, diagnostics);
  if (row < 0) {
    return 0;
  }
  if (InstructionTable[static_cast<std::size_t>(row)].takesImmediate) {
    reportError(diagnostics, messages::immediateRequired);
    return 0;
  }
  return row * 16;
}

// The split is by position only: the last four characters are the immediate,
// whatever the characters in front of them spell.
int encodeImmediateForm(std::string_view statement, Diagnostics& diagnostics) {
  const std::size_t split = statement.size() - ImmediateDigits;
  const int row = lookupMnemonic(statement.substr(0, split), diagnostics);
  if (row == UndefinedResult) {
    return 0;
  }
  if (row == NopResult) {
    reportError(diagnostics, messages::nopTakesNoImmediate);
    return 0;
  }
  const InstructionEntry& entry = InstructionTable[static_cast<std::size_t>(row)];
  if (entry.regular && !entry.takesImmediate) {
    reportWarning(diagnostics, messages::nonRegularImmediate);
  }
  int code = row * 16;
  // Last character first: it is bit 0.
  for (std::size_t bit = 0; bit < ImmediateDigits; ++bit) {
    const char digit = statement[statement.size() - 1 - bit];
    if (digit == '1') {
      code += 1 << bit;
    } else if (digit != '0') {
      reportError(diagnostics, messages::immediateNotFourBinaryDigits);
      return 0;
    }
  }
  return code;
}

}  // namespace

int encodeStatement(std::string_view statement, Diagnostics& diagnostics) {
  return statement.size() <= LongestMnemonic ? encodeBareForm(statement, diagnostics)
                                             : encodeImmediateForm(statement, diagnostics);
}

}  // namespace rezaro
