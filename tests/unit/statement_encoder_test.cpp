/*
 * Checks that encodeStatement turns a statement's text into its code byte and reports each
 * diagnostic once through testing::CapturedDiagnostics, both its console bytes and its error and
 * warning counts. A case table covers each kind of problem. A second test walks InstructionTable
 * and shows that every code is the row index times 16 plus a four-digit binary immediate.
 */
#include "encoding/statement_encoder.h"

#include <gtest/gtest.h>

#include <string>

#include "encoding/instruction_table.h"
#include "source/statement_reader.h"
#include "support/captured_console.h"
#include "support/shift_jis.h"

namespace rezaro {
namespace {

const std::string Undefined = "エラー：未定義のニーモニック  ";
const std::string NeedsImmediate = "エラー：この命令には即値アドレスが必要  ";
const std::string NopImmediate = "エラー：NOP命令に即値アドレスは不要  ";
const std::string BadDigits = "エラー：即値アドレス部が２進数４桁でない  ";
const std::string NonRegularOperand = "警告：非正規命令（非正規のオペランド）\n          ";
const std::string NonRegularImmediate = "警告：非正規命令（非正規の即値アドレス）\n          ";

// A statement as the reader gives it, its characters in columns 0, 1, ...
StatementText statementOf(std::string_view characters) {
  StatementText statement;
  characters.copy(statement.characters, characters.size());
  statement.line = 1;
  for (std::size_t column = 0; column < characters.size(); ++column) {
    statement.columns[column] = column;
  }
  return statement;
}

struct EncoderCase {
  const char* statement;
  int code;
  std::string messages;
  int errors;
  int warnings;
};

// A code is the mnemonic's row times 16 plus the binary immediate: MOVA0001 is 3 * 16 + 1 = 0x31,
// and JMP1111 is 15 * 16 + 15 = 0xFF. Warnings still yield a code (JNCB0101 gives 0xC5), while any
// error yields 0. A wrong-length immediate gives BadDigits for some mnemonics (OUTB001) and
// Undefined for others (ADDA000).
const EncoderCase EncoderCases[] = {
    {"MOVA0001", 0x31, "", 0, 0},
    {"MOVAB0011", 0x13, NonRegularImmediate, 0, 1},
    {"MOVAB", 0x10, "", 0, 0},
    {"MOVBA", 0x40, "", 0, 0},
    {"INA", 0x20, "", 0, 0},
    {"INB", 0x60, "", 0, 0},
    {"OUTB", 0x90, "", 0, 0},
    {"OUT0101", 0xB5, "", 0, 0},
    {"JMP1111", 0xFF, "", 0, 0},
    {"JNC1000", 0xE8, "", 0, 0},
    {"ADDA0000", 0x00, "", 0, 0},
    {"ADDB0110", 0x56, "", 0, 0},
    {"MOVB1001", 0x79, "", 0, 0},
    {"JMP", 0, NeedsImmediate, 1, 0},
    {"JNCB", 0xC0, NonRegularOperand, 0, 1},
    {"JNCB0101", 0xC5, NonRegularOperand, 0, 1},
    {"JMPB0101", 0xD5, NonRegularOperand, 0, 1},
    {"NOP", 0, "", 0, 0},
    {"NOP0000", 0, NopImmediate, 1, 0},
    {"MOVA0021", 0, BadDigits, 1, 0},
    {"MOVA0201", 0, BadDigits, 1, 0},
    {"MOVAB0021", 0, NonRegularImmediate + BadDigits, 1, 1},
    {"OUTB001", 0, BadDigits, 1, 0},
    {"MOVAB001", 0, BadDigits, 1, 0},
    {"JMP01", 0, Undefined, 1, 0},
    {"MOVA01", 0, Undefined, 1, 0},
    {"ADDA000", 0, Undefined, 1, 0},
    {"MOVA00001", 0, Undefined, 1, 0},
    {"XYZ", 0, Undefined, 1, 0},
    {"A", 0, Undefined, 1, 0},
    {"INAINB", 0, Undefined, 1, 0},
    {"JNCB0000", 0xC0, NonRegularOperand, 0, 1},
};

TEST(EncodeStatement, GivesTheCodeByteAndReportsEachProblemOnce) {
  for (const EncoderCase& c : EncoderCases) {
    testing::CapturedDiagnostics captured;
    EXPECT_EQ(encodeStatement(statementOf(c.statement), captured.diagnostics), c.code)
        << c.statement;
    // testing::consoleBytes turns the expected UTF-8 text into the bytes the captured console
    // writes.
    EXPECT_EQ(captured.output.bytes(), testing::consoleBytes(c.messages)) << c.statement;
    EXPECT_EQ(captured.diagnostics.counts.errorCount, c.errors) << c.statement;
    EXPECT_EQ(captured.diagnostics.counts.warningCount, c.warnings) << c.statement;
  }
}

// Every mnemonic of the table, bare and with an immediate, selects its own row.
TEST(EncodeStatement, EveryMnemonicSelectsItsRow) {
  for (std::size_t row = 0; row < InstructionTable.size(); ++row) {
    const std::string mnemonic = InstructionTable[row].mnemonic;
    // Rows with an empty mnemonic have no text that could select them.
    if (mnemonic.empty()) {
      continue;
    }
    testing::CapturedDiagnostics captured;
    const int bare = encodeStatement(statementOf(mnemonic), captured.diagnostics);
    // The immediate 1010 is ten, so row 3 must give 3 * 16 + 10 = 0x3A.
    const int immediate = encodeStatement(statementOf(mnemonic + "1010"), captured.diagnostics);
    EXPECT_EQ(immediate, static_cast<int>(row) * 16 + 10) << mnemonic;
    // A bare mnemonic that needs an immediate is an error (JMP gives NeedsImmediate and code 0),
    // so the bare code is checked only for rows without one.
    if (!InstructionTable[row].takesImmediate) {
      EXPECT_EQ(bare, static_cast<int>(row) * 16) << mnemonic;
    }
  }
}

}  // namespace
}  // namespace rezaro
