#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "checks/check.h"

namespace rezaro {

// What a malformed check line lacks where it goes wrong: the title's closing
// quote, the word expected there, or the order of the "in" clauses.
enum class CheckProblem {
#define REZARO_CHECK_PROBLEM(enumerator, name, jsonName) enumerator,
#include "checks/check_problem.def"
#undef REZARO_CHECK_PROBLEM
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
