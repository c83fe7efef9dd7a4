#pragma once

#include <string>
#include <string_view>

namespace rezaro {

// A name from the command line in the form a terminal is to show it: as it is
// when that is safe, else quoted as a POSIX shell reads it, the way `ls` shows
// names on a terminal. Every byte that would act on the terminal (a control
// character, an escape sequence's start) is written as an escape such as
// $'\033', so no name can move the cursor, fake a listing line or end a colour.
// On a UTF-8 terminal (`utf8`), C1 controls and bytes that form no UTF-8 are
// escaped too. Another character set is unknown here: its bytes from 0x80 up
// may be its letters (Shift_JIS, EUC-JP), so there only C0 controls and DEL
// are escaped.
std::string terminalName(std::string_view name, bool utf8);

}  // namespace rezaro
