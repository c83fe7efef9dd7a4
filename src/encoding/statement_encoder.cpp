#include "encoding/statement_encoder.h"

#include <cstddef>
#include <optional>

#include "diagnostics/diagnostics.h"
#include "diagnostics/messages.h"
#include "encoding/instruction_table.h"

namespace rezaro {

namespace {

constexpr std::size_t LongestMnemonic = 5;
constexpr std::size_t ImmediateDigits = 4;

// What a known mnemonic names: a row of the table, or NOP, which no row holds.
struct Mnemonic {
  bool isNop = false;
  std::size_t row = 0;  // when not NOP
};

// The mnemonic that `text` is, or nothing (reported as an error). A
// non-regular row draws a warning.
std::optional<Mnemonic> lookupMnemonic(std::string_view text, Diagnostics& diagnostics) {
  if (text == "NOP") {
    return Mnemonic{true};
  }
  for (std::size_t row = 0; row < InstructionTable.size(); ++row) {
    if (text == InstructionTable[row].mnemonic) {
      if (!InstructionTable[row].regular) {
        reportWarning(diagnostics, messages::nonRegularOperand);
      }
      return Mnemonic{false, row};
    }
  }
  reportError(diagnostics, messages::undefinedMnemonic);
  return std::nullopt;
}

int opcodeBits(std::size_t row) { return static_cast<int>(row) * 16; }

int encodeBareForm(std::string_view statement, Diagnostics& diagnostics) {
  const std::optional<Mnemonic> mnemonic = lookupMnemonic(statement, diagnostics);
  if (!mnemonic || mnemonic->isNop) {
    return 0;
  }
  if (InstructionTable[mnemonic->row].takesImmediate) {
    reportError(diagnostics, messages::immediateRequired);
    return 0;
  }
  return opcodeBits(mnemonic->row);
}

// The four digits, last character first: it is bit 0. Nothing, after the
// error, for a digit other than 0 and 1; the digits in front of it are not
// looked at.
std::optional<int> immediateBits(std::string_view digits, Diagnostics& diagnostics) {
  int bits = 0;
  for (std::size_t bit = 0; bit < ImmediateDigits; ++bit) {
    const char digit = digits[ImmediateDigits - 1 - bit];
    if (digit == '1') {
      bits += 1 << bit;
    } else if (digit != '0') {
      reportError(diagnostics, messages::immediateNotFourBinaryDigits);
      return std::nullopt;
    }
  }
  return bits;
}

// The split is by position only: the last four characters are the immediate,
// whatever the characters in front of them spell.
int encodeImmediateForm(std::string_view statement, Diagnostics& diagnostics) {
  const std::size_t split = statement.size() - ImmediateDigits;
  const std::optional<Mnemonic> mnemonic = lookupMnemonic(statement.substr(0, split), diagnostics);
  if (!mnemonic) {
    return 0;
  }
  if (mnemonic->isNop) {
    reportError(diagnostics, messages::nopTakesNoImmediate);
    return 0;
  }
  const InstructionEntry& entry = InstructionTable[mnemonic->row];
  if (entry.regular && !entry.takesImmediate) {
    reportWarning(diagnostics, messages::nonRegularImmediate);
  }
  const std::optional<int> bits = immediateBits(statement.substr(split), diagnostics);
  return bits ? opcodeBits(mnemonic->row) + *bits : 0;
}

}  // namespace

int encodeStatement(std::string_view statement, Diagnostics& diagnostics) {
  return statement.size() <= LongestMnemonic ? encodeBareForm(statement, diagnostics)
                                             : encodeImmediateForm(statement, diagnostics);
}

}  // namespace rezaro
