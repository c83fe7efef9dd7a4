#pragma once

#include <string_view>
#include <vector>

#include "checks/check.h"
#include "checks/check_parser.h"

namespace rezaro {

// The checks of one file in the order written, and the lines refused.
struct CheckList {
  std::vector<Check> checks;
  std::vector<CheckLineError> errors;
};

// The checks in a source's comment lines. The lines are those the assembler
// reads: a carriage return is invisible wherever it stands, and the first
// Ctrl-Z ends the text. A check on a line that holds a statement is refused.
[[nodiscard]] CheckList readSourceChecks(std::string_view source);

// The checks of a checks file: one a line, with or without the leading ';'.
// Blank lines and other comment lines are passed over; any other line is
// refused. Read like a source, and a UTF-8 byte order mark is skipped.
[[nodiscard]] CheckList readChecksFile(std::string_view bytes);

}  // namespace rezaro
