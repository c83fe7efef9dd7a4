#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "checks/check.h"

namespace rezaro {

// What a malformed check line lacks where it goes wrong.
enum class CheckProblem {
  TitleNotClosed,      // the title's closing double quote
  TitleEmpty,          // a title between the quotes
  OwnLineExpected,     // a check behind a statement: it needs a comment line of its own
  CheckLineExpected,   // a checks file's line that is no check, comment or blank line
  ClauseExpected,      // in, after, within, at halt, shows, halts or never halts
  ExpectationMissing,  // the check says what it expects: after, within, at halt, ...
  SecondExpectation,   // a check has one expectation
  BitsExpected,        // four binary digits
  ClocksExpected,      // a number of clocks from 0 to CheckClockLimit
  ClockExpected,       // a clock from 1 to CheckClockLimit
  HaltExpected,        // "halt" behind "at"
  HaltsExpected,       // "halts" behind "never"
  AssertionExpected,   // out=, a=, b=, carry= or pc=
  AssertionRepeated,   // each of out, a, b, carry and pc once per check
  EqualsExpected,      // '=' behind out, a, b, carry or pc
  CarryExpected,       // 0 or 1
  AddressExpected,     // pc: 0 to 15 in decimal, or four binary digits
  ClauseEndExpected,   // ';' or the end of the line
  InputOutOfOrder,     // an "in" clause's clock behind the previous one's
  InputRepeated,       // an "in" clause at the clock of the previous one
};

// Where and why a check line is refused. `found` is the word or sign that
// stands at `column`; it is empty at the end of the line.
struct CheckLineError {
  std::uint64_t line = 0;
  std::uint64_t column = 0;  // the byte of the line, counting from 1
  CheckProblem problem = CheckProblem::ClauseExpected;
  std::string found;

  friend bool operator==(const CheckLineError&, const CheckLineError&) = default;
};

// The blanks between the words of a check.
constexpr bool isCheckBlank(char byte) { return byte == ' ' || byte == '\t'; }

// Where the title's opening quote stands when `text` opens a check: blanks,
// the word "check" in any letter case, blanks, a double quote. Anything else
// is an ordinary comment, as is "check" followed by no quoted title.
[[nodiscard]] std::optional<std::size_t> checkTitleQuote(std::string_view text,
                                                         std::size_t from = 0);

// The check written in `line`, whose title opens at the quote `quote`.
[[nodiscard]] std::variant<Check, CheckLineError> parseCheck(std::string_view line,
                                                             std::size_t quote,
                                                             std::uint64_t lineNumber);

// The error `problem` at the word or sign that starts at `position` of
// `line`, or behind the blanks there.
[[nodiscard]] CheckLineError checkLineError(std::string_view line, std::size_t position,
                                            CheckProblem problem, std::uint64_t lineNumber);

}  // namespace rezaro
