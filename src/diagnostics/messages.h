#pragma once

// The console texts of the assembler, as the Shift_JIS bytes that are printed.
namespace rezaro::messages {

#define REZARO_MESSAGE(name, bytes, text) inline constexpr char name[] = bytes;
#include "diagnostics/message_catalogue.def"
#undef REZARO_MESSAGE

}  // namespace rezaro::messages
