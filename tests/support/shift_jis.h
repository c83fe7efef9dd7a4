#pragma once

#include <string>
#include <string_view>

namespace rezaro::testing {

// Converts between UTF-8 and code page 932 with the C library's iconv, so that
// expected console texts can be written readably in the tests.
std::string toShiftJis(std::string_view utf8);
std::string fromShiftJis(std::string_view shiftJis);

// What the console shows for `utf8`: its Shift_JIS bytes, every LF as CR LF.
std::string consoleBytes(std::string_view utf8);

}  // namespace rezaro::testing
