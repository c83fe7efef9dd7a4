#include "checks/check_reader.h"

#include <cstdint>
#include <string>
#include <utility>

#include "source/byte_classes.h"

namespace rezaro {

namespace {

constexpr char CtrlZ = 0x1A;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Where the first line of `bytes` stops: at its line feed or at a Ctrl-Z
// before it. Two single-byte searches: a search for either byte at once
// tries both at every byte, which made reading the checks of a long source
// cost more than assembling it.
std::size_t lineStop(std::string_view bytes) {
  const std::size_t lineFeed = bytes.find('\n');
  const std::size_t ctrlZ = bytes.substr(0, lineFeed).find(CtrlZ);
  return ctrlZ == std::string_view::npos ? lineFeed : ctrlZ;
}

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

void CheckLineReader::read(std::string_view bytes) {
  while (!ended_ && !bytes.empty()) {
    const std::size_t stop = lineStop(bytes);
    keep(bytes.substr(0, stop));
    if (stop == std::string_view::npos) {
      return;
    }
    if (bytes[stop] == CtrlZ) {
      ended_ = true;
    } else {
      endLine();
    }
    bytes.remove_prefix(stop + 1);
  }
}

void CheckLineReader::keep(std::string_view bytes) {
  pending_ = pending_ || !bytes.empty();
  bytes = bytes.substr(0, LongestLine - line_.size());
  for (;;) {
    const std::size_t carriageReturn = bytes.find('\r');
    line_.append(bytes.substr(0, carriageReturn));
    if (carriageReturn == std::string_view::npos) {
      return;
    }
    bytes.remove_prefix(carriageReturn + 1);
  }
}

void CheckLineReader::endLine() {
  ++number_;
  readLine_(list_, line_, number_);
  line_.clear();
  pending_ = false;
}

CheckList CheckLineReader::finish() {
  if (pending_) {
    endLine();
  }
  return std::move(list_);
}

CheckLineReader sourceCheckReader() { return CheckLineReader(readSourceLine); }

CheckList readSourceChecks(std::string_view source) {
  CheckLineReader reader = sourceCheckReader();
  reader.read(source);
  return reader.finish();
}

CheckList readChecksFile(std::string_view bytes) {
  if (bytes.starts_with(ByteOrderMark)) {
    bytes.remove_prefix(ByteOrderMark.size());
  }
  CheckLineReader reader(readChecksFileLine);
  reader.read(bytes);
  return reader.finish();
}

}  // namespace rezaro
