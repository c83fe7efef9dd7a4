#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// Reads checks from a text given in pieces, as the assembler reads its lines:
// a carriage return is invisible wherever it stands, and the first Ctrl-Z
// ends the text. Only the first LongestLine bytes of a line are kept, so that
// a text of any size is read in bounded memory.
class CheckLineReader {
 public:
  static constexpr std::size_t LongestLine = std::size_t{64} * 1024;
  // Reads one line, without its line feed and its carriage returns.
  using LineReader = void (*)(CheckList& list, std::string_view line, std::uint64_t number);

  explicit CheckLineReader(LineReader readLine) : readLine_(readLine) {}

  void read(std::string_view bytes);
  // True once a Ctrl-Z has ended the text: later bytes are not looked at.
  [[nodiscard]] bool ended() const { return ended_; }
  // The checks, once the last line has been read.
  [[nodiscard]] CheckList finish();

 private:
  void keep(std::string_view bytes);
  void endLine();

  LineReader readLine_;
  CheckList list_;
  std::string line_;
  std::uint64_t number_ = 0;
  bool pending_ = false;  // bytes of a line not yet read
  bool ended_ = false;
};

// A reader of a source's comment lines, as readSourceChecks() reads them.
[[nodiscard]] CheckLineReader sourceCheckReader();

// The checks in a source's comment lines. The lines are those the assembler
// reads: a carriage return is invisible wherever it stands, and the first
// Ctrl-Z ends the text. A check on a line that holds a statement is refused.
[[nodiscard]] CheckList readSourceChecks(std::string_view source);

// The checks of a checks file: one a line, with or without the leading ';'.
// Blank lines and other comment lines are passed over; any other line is
// refused. Read like a source, and a UTF-8 byte order mark is skipped.
[[nodiscard]] CheckList readChecksFile(std::string_view bytes);

}  // namespace rezaro
