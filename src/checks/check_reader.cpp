#include "checks/check_reader.h"

#include <cstdint>
#include <string>
#include <utility>

#include "source/byte_classes.h"

namespace rezaro {

namespace {

constexpr char CtrlZ = 0x1A;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Hands out the lines of a text as the assembler sees them, numbered from 1.
class TextLines {
 public:
  explicit TextLines(std::string_view bytes) : rest_(bytes.substr(0, bytes.find(CtrlZ))) {}

  [[nodiscard]] bool empty() const { return rest_.empty(); }
  [[nodiscard]] std::uint64_t number() const { return number_; }

  // The next line without its line feed and its carriage returns.
  std::string_view next() {
    const std::size_t feed = rest_.find('\n');
    std::string_view line = rest_.substr(0, feed);
    rest_.remove_prefix(feed == std::string_view::npos ? rest_.size() : feed + 1);
    ++number_;
    // A CR LF file's lines end in a carriage return: dropped without a copy.
    while (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.find('\r') == std::string_view::npos) {
      return line;
    }
    cleaned_.clear();
    for (const char byte : line) {
      if (byte != '\r') {
        cleaned_ += byte;
      }
    }
    return cleaned_;
  }

 private:
  std::string_view rest_;
  std::uint64_t number_ = 0;
  std::string cleaned_;
};

void add(CheckList& list, std::variant<Check, CheckLineError> parsed) {
  if (Check* check = std::get_if<Check>(&parsed)) {
    list.checks.push_back(std::move(*check));
  } else {
    list.errors.push_back(std::get<CheckLineError>(std::move(parsed)));
  }
}

// A check in the comment of a source line; the line must hold no statement
// in front of the comment, so that the check reads as the comment line it is.
void readSourceLine(CheckList& list, std::string_view line, std::uint64_t number) {
  const std::size_t comment = line.find(';');
  if (comment == std::string_view::npos) {
    return;
  }
  const std::optional<std::size_t> quote = checkTitleQuote(line, comment + 1);
  if (!quote) {
    return;
  }
  const std::string_view statement = line.substr(0, comment);
  for (std::size_t at = 0; at < statement.size(); ++at) {
    if (isAlphaNumeric(statement[at])) {
      list.errors.push_back(checkLineError(line, at, CheckProblem::OwnLineExpected, number));
      return;
    }
  }
  add(list, parseCheck(line, *quote, number));
}

void readChecksFileLine(CheckList& list, std::string_view line, std::uint64_t number) {
  std::size_t first = 0;
  while (first < line.size() && isCheckBlank(line[first])) {
    ++first;
  }
  if (first == line.size()) {
    return;
  }
  const bool isComment = line[first] == ';';
  const std::optional<std::size_t> quote = checkTitleQuote(line, isComment ? first + 1 : first);
  if (quote) {
    add(list, parseCheck(line, *quote, number));
  } else if (!isComment) {
    list.errors.push_back(checkLineError(line, first, CheckProblem::CheckLineExpected, number));
  }
}

}  // namespace

CheckList readSourceChecks(std::string_view source) {
  CheckList list;
  for (TextLines lines(source); !lines.empty();) {
    const std::string_view line = lines.next();
    readSourceLine(list, line, lines.number());
  }
  return list;
}

CheckList readChecksFile(std::string_view bytes) {
  if (bytes.starts_with(ByteOrderMark)) {
    bytes.remove_prefix(ByteOrderMark.size());
  }
  CheckList list;
  for (TextLines lines(bytes); !lines.empty();) {
    const std::string_view line = lines.next();
    readChecksFileLine(list, line, lines.number());
  }
  return list;
}

}  // namespace rezaro
