#pragma once

#include <string>
#include <string_view>

#include "platform/charset.h"

namespace rezaro {

// `text` with every byte that would act on a terminal (C0 controls, DEL, and
// in `charset` C1 controls and bytes that form no character) written as an
// escape: \r, \t and the like where C has one, else \ooo. The one cleaner of
// every outside text that rezaro-run prints, on a terminal and redirected.
std::string cleanText(std::string_view text, Charset charset);

// Whether `text` is well-formed UTF-8 with a character beyond ASCII.
bool isUtf8BeyondAscii(std::string_view text);

// A name from the command line in the form a terminal is to show it: as it is
// when that is safe, else quoted as a POSIX shell reads it, the way `ls` shows
// names on a terminal. Every byte that cleanText() would escape is written as
// an escape inside $'...', such as $'\033', so no name can move the cursor,
// fake a listing line or end a colour.
std::string terminalName(std::string_view name, Charset charset);

// The same for rezaro's listing: on a UTF-8 terminal (`utf8`) as Utf8, on any
// other as Unknown, since its bytes from 0x80 up may be the set's letters.
std::string terminalName(std::string_view name, bool utf8);

}  // namespace rezaro
