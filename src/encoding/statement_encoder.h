#pragma once

namespace rezaro {

struct Diagnostics;
struct StatementText;

// The code byte of a statement: opcode in bits 7..4, immediate in bits 3..0;
// 0 for "NOP" and for a statement that drew an error. Each diagnostic names
// its subject: the mnemonic, the operand (the B of JNCB and JMPB), the
// immediate's four characters, or the statement.
[[nodiscard]] int encodeStatement(const StatementText& statement, Diagnostics& diagnostics);

}  // namespace rezaro
