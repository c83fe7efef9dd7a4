#pragma once

#include <string_view>

namespace rezaro {

struct Diagnostics;

// The code byte of a statement: opcode in bits 7..4, immediate in bits 3..0;
// 0 for "NOP" and for a statement that drew an error.
[[nodiscard]] int encodeStatement(std::string_view statement, Diagnostics& diagnostics);

}  // namespace rezaro
