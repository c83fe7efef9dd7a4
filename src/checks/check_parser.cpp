/*
 * Turns one check line into a Check, or into an error that names the line, the column and the
 * token where the line first goes wrong. tokenAt splits the line into words, one-byte signs and
 * runs of other bytes, and skips blanks. CheckParser walks those tokens with peek and take,
 * keeping only a byte offset into the line, and fills its Check as each clause is read. Every read
 * step returns false as soon as fail has stored a problem, so parse returns either the finished
 * check or that first error. parseCheck expects the position of the opening quote, as
 * checkTitleQuote reports it.
 */
#include "checks/check_parser.h"

#include <algorithm>
#include <utility>

#include "processor/clock_count.h"
#include "source/byte_classes.h"

namespace rezaro {

namespace {

// A word or sign longer than this is cut in a message.
constexpr std::size_t FoundLimit = 32;

// Signs are one-byte tokens even when they touch other bytes, so "a=0001," splits into "a", "=",
// "0001" and ",".
bool isSign(char byte) { return byte == '=' || byte == ',' || byte == ';' || byte == ':'; }

// Whether `word` is `keyword` in any letter case.
bool isKeyword(std::string_view word, std::string_view keyword) {
  // The four-iterator std::equal also compares lengths, so "halt" does not match "halts", and the
  // empty end token matches no keyword.
  return std::equal(
      word.begin(), word.end(), keyword.begin(), keyword.end(),
      [](char left, char right) { return toUpperAscii(left) == toUpperAscii(right); });
}

// Four binary digits, bit 3 first.
std::optional<std::uint8_t> bitsValue(std::string_view word) {
  // Example: "1010" gives 1*8+0*4+1*2+0 = 10. Words such as "101" or "10102" fail the length test,
  // so the value never exceeds 15.
  if (word.size() != 4) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (const char digit : word) {
    if (digit != '0' && digit != '1') {
      return std::nullopt;
    }
    value = value * 2 + static_cast<unsigned>(digit - '0');
  }
  return static_cast<std::uint8_t>(value);
}

// A word (letters and digits), a sign, a run of other bytes, or the end of
// the line (empty), and where it starts.
struct Token {
  std::string_view text;
  std::size_t at = 0;

  [[nodiscard]] bool isEnd() const { return text.empty(); }
  [[nodiscard]] bool is(char sign) const { return text.size() == 1 && text[0] == sign; }
};

// The token that starts at `position` or at the first byte behind it that is
// no blank.
Token tokenAt(std::string_view line, std::size_t position) {
  // Behind trailing blanks, position reaches line.size() and the token is empty, which isEnd reads
  // as the line's end; its `at` is then the line's length.
  while (position < line.size() && isCheckBlank(line[position])) {
    ++position;
  }
  std::size_t end = position;
  if (end < line.size() && isSign(line[end])) {
    ++end;
  } else if (end < line.size() && isAlphaNumeric(line[end])) {
    while (end < line.size() && isAlphaNumeric(line[end])) {
      ++end;
    }
  } else {
    // A run of other bytes stops at a blank, a letter or digit, or a sign, so "#$a" gives "#$" and
    // then "a".
    while (end < line.size() && !isCheckBlank(line[end]) && !isAlphaNumeric(line[end]) &&
           !isSign(line[end])) {
      ++end;
    }
  }
  return {line.substr(position, end - position), position};
}

// Columns count from 1, so a token at byte 0 is reported at column 1. The found text is cut to
// FoundLimit bytes so that a long run stays short in a message.
CheckLineError errorAt(const Token& where, CheckProblem problem, std::uint64_t lineNumber) {
  return {lineNumber, where.at + 1, problem,
          std::string(where.text.substr(0, std::min(where.text.size(), FoundLimit)))};
}

// A value an assertion names: a register, the port or the address, each held
// in its field of StateAssertions; the carry, a bit, has a field of its own.
struct AssertedValue {
  std::string_view name;
  std::optional<std::uint8_t> StateAssertions::*field;  // null for the carry
};

// Names are matched through isKeyword, so "PC" and "pc" both name the address.
constexpr AssertedValue AssertedValues[] = {
    {"out", &StateAssertions::out}, {"a", &StateAssertions::a}, {"b", &StateAssertions::b},
    {"pc", &StateAssertions::pc},   {"carry", nullptr},
};

// Returns a pointer into the static table, or null when no value has this name; this includes the
// empty end token.
const AssertedValue* assertedValueNamed(std::string_view word) {
  for (const AssertedValue& value : AssertedValues) {
    if (isKeyword(word, value.name)) {
      return &value;
    }
  }
  return nullptr;
}

// Reads one check line from its title on. Each step returns false once it
// has noted the line's first problem.
class CheckParser {
 public:
  // line_ is only a view, so the line's bytes must outlive the parser.
  CheckParser(std::string_view line, std::uint64_t lineNumber) : line_(line) {
    check_.line = lineNumber;
  }

  // check_ is moved out on success, so only the first call returns a full check.
  std::variant<Check, CheckLineError> parse(std::size_t quote) {
    if (readTitle(quote) && readClauses()) {
      return std::move(check_);
    }
    return error_;
  }

 private:
  bool readTitle(std::size_t quote) {
    // The first double quote after the opening one closes the title, so a title can hold any byte
    // except a double quote.
    const std::size_t close = line_.find('"', quote + 1);
    if (close == std::string_view::npos) {
      // An unclosed title is reported at the end of the line with an empty found text, one column
      // past the last byte.
      return fail(CheckProblem::TitleNotClosed, {{}, line_.size()});
    }
    if (close == quote + 1) {
      // An empty title is reported at the opening quote, with both quotes as the found text.
      return fail(CheckProblem::TitleEmpty, {line_.substr(quote, 2), quote});
    }
    check_.title = line_.substr(quote + 1, close - quote - 1);
    at_ = close + 1;
    // The colon is optional: `check "t": halts` and `check "t" halts` read alike.
    if (peek().is(':')) {
      take();
    }
    return true;
  }

  bool readClauses() {
    // Stray semicolons are skipped, so ";;" or a trailing ";" is accepted. After each clause only
    // ';' or the end may follow: "in 0001 halts" fails with ClauseEndExpected at "halts".
    while (!peek().isEnd()) {
      if (peek().is(';')) {
        take();
        continue;
      }
      if (!readClause()) {
        return false;
      }
      const Token next = peek();
      if (!next.isEnd() && !next.is(';')) {
        return fail(CheckProblem::ClauseEndExpected, next);
      }
    }
    // Input clauses alone make no check. The error then stands at the end token.
    if (!hasExpectation_) {
      return fail(CheckProblem::ExpectationMissing, peek());
    }
    return true;
  }

  bool readClause() {
    const Token word = take();
    // "in" is tried before the expectations, so a line may hold any number of inputs but only one
    // expectation.
    if (isKeyword(word.text, "in")) {
      return readInput(word);
    }
    const std::optional<ExpectationKind> kind = expectationNamed(word.text);
    if (!kind) {
      return fail(CheckProblem::ClauseExpected, word);
    }
    if (hasExpectation_) {
      return fail(CheckProblem::SecondExpectation, word);
    }
    hasExpectation_ = true;
    check_.kind = *kind;
    return readExpectation(*kind);
  }

  static std::optional<ExpectationKind> expectationNamed(std::string_view word) {
    // Only the first word is matched here. The second word of "at halt" and "never halts" is read
    // by readKeyword.
    constexpr std::pair<std::string_view, ExpectationKind> Names[] = {
        {"after", ExpectationKind::After}, {"within", ExpectationKind::Within},
        {"at", ExpectationKind::AtHalt},   {"shows", ExpectationKind::Shows},
        {"halts", ExpectationKind::Halts}, {"never", ExpectationKind::NeverHalts},
    };
    for (const auto& [name, kind] : Names) {
      if (isKeyword(word, name)) {
        return kind;
      }
    }
    return std::nullopt;
  }

  bool readExpectation(ExpectationKind kind) {
    switch (kind) {
      case ExpectationKind::After:
        // "after" accepts 0 clocks and "within" needs at least 1. Both need at least one
        // assertion, while "at halt" may have none.
        return readClocks(0, CheckProblem::ClocksExpected) && readAssertions(true);
      case ExpectationKind::Within:
        return readClocks(1, CheckProblem::ClockExpected) && readAssertions(true);
      case ExpectationKind::AtHalt:
        return readKeyword("halt", CheckProblem::HaltExpected) && readAssertions(false);
      case ExpectationKind::Shows:
        return readLampOrder() && readOptionalWithin();
      case ExpectationKind::Halts:
        return readOptionalWithin();
      case ExpectationKind::NeverHalts:
        return readKeyword("halts", CheckProblem::HaltsExpected);
    }
    return false;
  }

  // in BITS [from N]
  bool readInput(const Token& word) {
    const std::optional<std::uint8_t> bits = readBits();
    if (!bits) {
      return false;
    }
    // Without "from", the input applies from clock 1.
    std::uint64_t from = 1;
    if (isKeyword(peek().text, "from")) {
      take();
      const std::optional<std::uint64_t> clock = readNumber(1, CheckProblem::ClockExpected);
      if (!clock) {
        return false;
      }
      from = *clock;
    }
    // Every refusal from the schedule is reported at the "in" word, not at the clock. A repeated
    // clock gets its own problem, and any other refusal is an order problem.
    const std::optional<ScheduleError> refused = check_.schedule.add(from, *bits);
    if (refused == ScheduleError::RepeatedClock) {
      return fail(CheckProblem::InputRepeated, word);
    }
    if (refused) {
      return fail(CheckProblem::InputOutOfOrder, word);
    }
    return true;
  }

  bool readLampOrder() {
    // Values may be separated by commas or by blanks alone, so "0001, 0010 0100" gives three. A
    // comma followed by anything other than four binary digits fails with BitsExpected.
    do {
      const std::optional<std::uint8_t> bits = readBits();
      if (!bits) {
        return false;
      }
      check_.lampOrder.push_back(*bits);
    } while (takeComma() || bitsValue(peek().text));
    return true;
  }

  bool readOptionalWithin() {
    if (!isKeyword(peek().text, "within")) {
      return true;
    }
    take();
    return readClocks(1, CheckProblem::ClockExpected);
  }

  // Assertions one after another, with blanks or commas between them.
  bool readAssertions(bool required) {
    // After a comma another assertion is required. Without a comma, an unknown word ends the list,
    // unless '=' follows it: "x=0001" fails with AssertionExpected rather than ClauseEndExpected.
    bool needed = required;
    for (;;) {
      const Token name = peek();
      const AssertedValue* named = assertedValueNamed(name.text);
      if (named == nullptr) {
        if (needed || tokenAfter(name).is('=')) {
          return fail(CheckProblem::AssertionExpected, name);
        }
        return true;
      }
      take();
      if (!readAssertion(*named, name)) {
        return false;
      }
      needed = takeComma();
    }
  }

  bool readAssertion(const AssertedValue& named, const Token& name) {
    if (!peek().is('=')) {
      return fail(CheckProblem::EqualsExpected, peek());
    }
    take();
    return named.field == nullptr ? readCarry(name) : readFieldValue(named.field, name);
  }

  bool readCarry(const Token& name) {
    const Token value = peek();
    // The repeat is tested before the value, so in "carry=1 carry=1" the error stands at the
    // second name.
    if (check_.assertions.carry) {
      return fail(CheckProblem::AssertionRepeated, name);
    }
    if (value.text != "0" && value.text != "1") {
      return fail(CheckProblem::CarryExpected, value);
    }
    take();
    check_.assertions.carry = value.text == "1";
    return true;
  }

  bool readFieldValue(std::optional<std::uint8_t> StateAssertions::*field, const Token& name) {
    // This is a reference into check_.assertions, so the value read is stored in place, and the
    // repeat test sees values read earlier.
    std::optional<std::uint8_t>& asserted = check_.assertions.*field;
    if (asserted) {
      return fail(CheckProblem::AssertionRepeated, name);
    }
    const Token value = peek();
    const bool isAddress = field == &StateAssertions::pc;
    // Only pc uses addressValue. The others need exactly four binary digits, so "pc=5" is accepted
    // while "a=5" is refused.
    asserted = isAddress ? addressValue(value.text) : bitsValue(value.text);
    if (!asserted) {
      return fail(isAddress ? CheckProblem::AddressExpected : CheckProblem::BitsExpected, value);
    }
    take();
    return true;
  }

  // pc=N: four binary digits, or one or two decimal digits from 0 to 15, so
  // that "0012" is no address rather than twelve.
  static std::optional<std::uint8_t> addressValue(std::string_view word) {
    if (word.size() == 4) {
      return bitsValue(word);
    }
    // A word of three digits is refused before decimalNumber is called, so "007" is no address.
    const std::optional<std::uint64_t> address =
        word.size() <= 2 ? decimalNumber(word, 15) : std::nullopt;
    if (!address) {
      return std::nullopt;
    }
    return static_cast<std::uint8_t>(*address);
  }

  bool readClocks(std::uint64_t least, CheckProblem problem) {
    const std::optional<std::uint64_t> clocks = readNumber(least, problem);
    // The count is stored even when it is empty, but the false return then ends the parse.
    check_.clocks = clocks;
    return clocks.has_value();
  }

  // `least` is the smallest count accepted. On failure the token is not taken, so the error stands
  // at it.
  std::optional<std::uint64_t> readNumber(std::uint64_t least, CheckProblem problem) {
    const Token word = peek();
    const std::optional<std::uint64_t> value = clockNumber(word.text, least);
    if (!value) {
      fail(problem, word);
      return std::nullopt;
    }
    take();
    return value;
  }

  std::optional<std::uint8_t> readBits() {
    const Token word = peek();
    const std::optional<std::uint8_t> bits = bitsValue(word.text);
    if (!bits) {
      fail(CheckProblem::BitsExpected, word);
      return std::nullopt;
    }
    take();
    return bits;
  }

  bool readKeyword(std::string_view keyword, CheckProblem problem) {
    const Token word = peek();
    if (!isKeyword(word.text, keyword)) {
      return fail(problem, word);
    }
    take();
    return true;
  }

  bool takeComma() {
    if (!peek().is(',')) {
      return false;
    }
    take();
    return true;
  }

  [[nodiscard]] Token peek() const { return tokenAt(line_, at_); }
  // This looks two tokens ahead without moving at_. readAssertions uses it to see an '=' behind an
  // unknown word.
  [[nodiscard]] Token tokenAfter(const Token& token) const {
    return tokenAt(line_, token.at + token.text.size());
  }

  // Blanks before the token are skipped by tokenAt. At the end of the line at_ stays at the line's
  // length, so take keeps returning the empty end token.
  Token take() {
    const Token token = peek();
    at_ = token.at + token.text.size();
    return token;
  }

  // This always returns false, so callers can write `return fail(...)`. Each step stops at once,
  // so the error stored is the first one.
  bool fail(CheckProblem problem, const Token& where) {
    error_ = errorAt(where, problem, check_.line);
    return false;
  }

  std::string_view line_;
  std::size_t at_ = 0;
  Check check_;
  bool hasExpectation_ = false;
  CheckLineError error_;
};

}  // namespace

std::optional<std::size_t> checkTitleQuote(std::string_view text, std::size_t from) {
  constexpr std::string_view Word = "check";
  std::size_t at = from;
  while (at < text.size() && isCheckBlank(text[at])) {
    ++at;
  }
  // There is no need for a blank after the word: `check"t"` is found, while in `checked "t"` the
  // byte after the word is 'e', not a quote.
  if (!isKeyword(text.substr(at, Word.size()), Word)) {
    return std::nullopt;
  }
  at += Word.size();
  while (at < text.size() && isCheckBlank(text[at])) {
    ++at;
  }
  if (at < text.size() && text[at] == '"') {
    return at;
  }
  return std::nullopt;
}

CheckLineError checkLineError(std::string_view line, std::size_t position, CheckProblem problem,
                              std::uint64_t lineNumber) {
  // The column is that of the first token after any blanks at `position`.
  return errorAt(tokenAt(line, position), problem, lineNumber);
}

std::variant<Check, CheckLineError> parseCheck(std::string_view line, std::size_t quote,
                                               std::uint64_t lineNumber) {
  return CheckParser(line, lineNumber).parse(quote);
}

}  // namespace rezaro
