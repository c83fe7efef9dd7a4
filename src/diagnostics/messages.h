#pragma once

#include "diagnostics/console_text.h"

// The console texts of the assembler: the Shift_JIS bytes that are printed, the
// same text in UTF-8 for a UTF-8 terminal, and its meaning in English.
namespace rezaro::messages {

#define REZARO_MESSAGE(name, kind, bytes, text, english) \
  inline constexpr ConsoleText name{{bytes, sizeof(bytes) - 1}, text, TextKind::kind, english};
#include "diagnostics/message_catalogue.def"
#undef REZARO_MESSAGE

}  // namespace rezaro::messages

namespace rezaro {

// Each catalogue text by its name, for a record that keeps what was reported
// rather than how it was printed.
enum class MessageId {
#define REZARO_MESSAGE(name, kind, bytes, text, english) name,
#include "diagnostics/message_catalogue.def"
#undef REZARO_MESSAGE
};

[[nodiscard]] const ConsoleText& messageText(MessageId id);

}  // namespace rezaro
