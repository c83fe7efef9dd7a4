#include "source/statement_reader.h"

#include <array>
#include <cstring>

#include "assembler/diagnostics.h"
#include "diagnostics/messages.h"
#include "source/byte_classes.h"
#include "source/source_stream.h"

namespace rezaro {

namespace {

constexpr std::size_t LongestStatement = StatementText::Capacity - 1;

// The bytes that a statement drops: everything but letters, digits, ';', the
// line feed and lead bytes. Before the first letter or digit a line feed only
// ends a blank line, so it can be passed over the same way.
constexpr SourceStream::ByteSet droppedBytes(bool withLineFeed) {
  std::array<bool, 256> dropped{};
  for (int byte = 0; byte < 256; ++byte) {
    dropped[static_cast<std::size_t>(byte)] = !isAlphaNumeric(byte) && !isShiftJisLeadByte(byte) &&
                                              byte != ';' && (byte != '\n' || withLineFeed);
  }
  return SourceStream::ByteSet(dropped);
}

constexpr SourceStream::ByteSet Separators = droppedBytes(false);
constexpr SourceStream::ByteSet SeparatorsAndLineFeeds = droppedBytes(true);

void storeNop(StatementText& text) { std::memcpy(text.characters, "NOP", 4); }

// One call of readStatement: the characters stored so far, and the steps that
// each byte of the line takes the statement through.
class StatementReading {
 public:
  StatementReading(StatementText& text, SourceStream& source, Diagnostics& diagnostics)
      : text_(text), source_(source), diagnostics_(diagnostics) {
    text_.line = 0;
  }

  // Reads bytes until the statement ends. The end of the input ends it with
  // what was stored, or with "NOP" when nothing was.
  void readToEnd() {
    while (!source_.atEnd()) {
      if (takeNextByte()) {
        return;
      }
    }
    if (count_ == 0) {
      storeNop(text_);
    }
  }

 private:
  // True when the statement has ended.
  bool takeNextByte() {
    // Runs of blanks and blank lines are passed in one scan, not byte by byte.
    source_.skipWhile(count_ == 0 ? SeparatorsAndLineFeeds : Separators);
    const int read = source_.readByte();
    if (read == SourceStream::EndOfInput) {
      return false;  // the loop's end-of-input test ends the statement
    }
    const int byte = toUpperAscii(read);
    noteLine(byte);
    if (isShiftJisLeadByte(byte)) {
      return reject(MessageId::doubleByteCharacter);
    }
    if (byte == ';') {
      skipUntil(source_, '\n');
      return count_ > 0;
    }
    if (byte == '\n') {
      return count_ > 0;
    }
    return isAlphaNumeric(byte) && store(static_cast<char>(byte));
  }

  // The statement's line is the one of its first letter, digit or lead byte.
  void noteLine(int byte) {
    if (count_ == 0 && (isAlphaNumeric(byte) || isShiftJisLeadByte(byte))) {
      text_.line = source_.lineNumber();
    }
  }

  // Appends a letter or digit; the tenth is reported at once, before the rest
  // of the line is read. True when that ended the statement.
  bool store(char character) {
    if (count_ == LongestStatement) {
      return reject(MessageId::invalidInstruction);
    }
    text_.columns[count_] = source_.columnOfLastByte();
    text_.characters[count_++] = character;
    text_.characters[count_] = '\0';
    return false;
  }

  // Reports the line's problem, on the statement so far through the byte
  // just read, and gives up its statement for "NOP".
  bool reject(MessageId message) {
    const std::uint64_t column = source_.columnOfLastByte();
    const std::uint64_t begin = count_ > 0 ? text_.columns[0] : column;
    reportError(diagnostics_, message, {text_.line, begin, column + 1});
    skipUntil(source_, '\n');
    storeNop(text_);
    return true;
  }

  StatementText& text_;
  SourceStream& source_;
  Diagnostics& diagnostics_;
  std::size_t count_ = 0;
};

}  // namespace

bool skipUntil(SourceStream& source, int wanted) {
  if (wanted == '\n') {
    source.skipLine();
    return false;
  }
  // Everything else is passed in one scan; the byte that stops it is read as usual.
  std::array<bool, 256> flags;
  flags.fill(true);
  flags['\n'] = false;
  flags[static_cast<std::size_t>(wanted & 0xFF)] = false;
  const SourceStream::ByteSet others(flags);
  while (!source.atEnd()) {
    source.skipWhile(others);
    const int byte = source.readByte();
    if (byte == '\n') {
      return false;
    }
    if (byte == wanted) {
      return true;
    }
  }
  return false;
}

void readStatement(StatementText& text, SourceStream& source, Diagnostics& diagnostics) {
  StatementReading(text, source, diagnostics).readToEnd();
}

}  // namespace rezaro
