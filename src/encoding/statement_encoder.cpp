#include "encoding/statement_encoder.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "assembler/diagnostics.h"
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

// The mnemonic that the statement's first `length` characters are, or nothing
// (reported as an error). A non-regular row draws a warning on its operand,
// the mnemonic's last letter.
std::optional<Mnemonic> lookupMnemonic(const StatementText& statement, std::size_t length,
                                       Diagnostics& diagnostics) {
  const std::string_view text = statement.view().substr(0, length);
  if (text == "NOP") {
    return Mnemonic{true};
  }
  for (std::size_t row = 0; row < InstructionTable.size(); ++row) {
    if (text == InstructionTable[row].mnemonic) {
      if (!InstructionTable[row].regular) {
        reportWarning(diagnostics, MessageId::nonRegularOperand,
                      statement.span(length - 1, length));
      }
      return Mnemonic{false, row};
    }
  }
  reportError(diagnostics, MessageId::undefinedMnemonic, statement.span(0, length));
  return std::nullopt;
}

int opcodeBits(std::size_t row) { return static_cast<int>(row) * 16; }

int encodeBareForm(const StatementText& statement, Diagnostics& diagnostics) {
  const std::size_t length = statement.view().size();
  const std::optional<Mnemonic> mnemonic = lookupMnemonic(statement, length, diagnostics);
  if (!mnemonic || mnemonic->isNop) {
    return 0;
  }
  if (InstructionTable[mnemonic->row].takesImmediate) {
    reportError(diagnostics, MessageId::immediateRequired, statement.span(0, length));
    return 0;
  }
  return opcodeBits(mnemonic->row);
}

// The four digits, last character first: it is bit 0. Nothing, after the
// error, for a digit other than 0 and 1; the digits in front of it are not
// looked at.
std::optional<int> immediateBits(const StatementText& statement, std::size_t split,
                                 Diagnostics& diagnostics) {
  const std::string_view digits = statement.view().substr(split);
  int bits = 0;
  for (std::size_t bit = 0; bit < ImmediateDigits; ++bit) {
    const char digit = digits[ImmediateDigits - 1 - bit];
    if (digit == '1') {
      bits += 1 << bit;
    } else if (digit != '0') {
      reportError(diagnostics, MessageId::immediateNotFourBinaryDigits,
                  statement.span(split, split + ImmediateDigits));
      return std::nullopt;
    }
  }
  return bits;
}

// The split is by position only: the last four characters are the immediate,
// whatever the characters in front of them spell.
int encodeImmediateForm(const StatementText& statement, Diagnostics& diagnostics) {
  const std::size_t split = statement.view().size() - ImmediateDigits;
  const SourceSpan immediate = statement.span(split, split + ImmediateDigits);
  const std::optional<Mnemonic> mnemonic = lookupMnemonic(statement, split, diagnostics);
  if (!mnemonic) {
    return 0;
  }
  if (mnemonic->isNop) {
    reportError(diagnostics, MessageId::nopTakesNoImmediate, immediate);
    return 0;
  }
  const InstructionEntry& entry = InstructionTable[mnemonic->row];
  if (entry.regular && !entry.takesImmediate) {
    reportWarning(diagnostics, MessageId::nonRegularImmediate, immediate);
  }
  const std::optional<int> bits = immediateBits(statement, split, diagnostics);
  return bits ? opcodeBits(mnemonic->row) + *bits : 0;
}

}  // namespace

int encodeStatement(const StatementText& statement, Diagnostics& diagnostics) {
  return statement.view().size() <= LongestMnemonic ? encodeBareForm(statement, diagnostics)
                                                    : encodeImmediateForm(statement, diagnostics);
}

}  // namespace rezaro
