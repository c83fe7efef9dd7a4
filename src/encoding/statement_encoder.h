#pragma once

#include <string_view>

namespace rezaro {

struct Diagnostics;

inline constexpr int NopResult = -1;
inline constexpr int UndefinedResult = -256;

// The row whose mnemonic is `text`, NopResult for "NOP", or UndefinedResult
// (reported as an error). A non-regular row draws a warning.
int lookupMnemonic(std::string_view text, Diagnostics& diagnostics);

// The code byte of a statement: opcode in bits 7..4, immediate in bits 3..0;
// 0 for "NOP" and for a statement that drew an error.
int encodeStatement(std::string_view statement, Diagnostics& diagnostics);

}  // namespace rezaro
