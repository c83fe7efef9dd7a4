#pragma once

#include "platform/console_style.h"

// The console texts of the assembler: the Shift_JIS bytes that are printed, and
// the same text in UTF-8 for a UTF-8 terminal.
namespace rezaro::messages {

#define REZARO_MESSAGE(name, kind, bytes, text) \
  inline constexpr ConsoleText name{{bytes, sizeof(bytes) - 1}, text, TextKind::kind};
#include "diagnostics/message_catalogue.def"
#undef REZARO_MESSAGE

}  // namespace rezaro::messages
