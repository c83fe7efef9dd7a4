#include "source/statement_reader.h"

#include <array>
#include <cstring>

#include "diagnostics/diagnostics.h"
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

// Ends the statement with the characters stored, or "NOP" when there are none.
void storeNopIfEmpty(StatementText& text, std::size_t count) {
  if (count == 0) {
    storeNop(text);
  }
}

void reject(StatementText& text, SourceStream& source, Diagnostics& diagnostics,
            const ConsoleText& message) {
  reportError(diagnostics, message);
  skipUntil(source, '\n');
  storeNop(text);
}

}  // namespace

int skipUntil(SourceStream& source, int wanted) {
  if (wanted == '\n') {
    source.skipLine();
    return 1;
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
      return 1;
    }
    if (byte == wanted) {
      return 0;
    }
  }
  return 1;
}

void readStatement(StatementText& text, SourceStream& source, Diagnostics& diagnostics) {
  std::size_t count = 0;
  text.line = 0;
  while (!source.atEnd()) {
    // Runs of blanks and blank lines are passed in one scan, not byte by byte.
    source.skipWhile(count == 0 ? SeparatorsAndLineFeeds : Separators);
    const int read = source.readByte();
    if (read != SourceStream::EndOfInput) {
      const int byte = toUpperAscii(read);
      if (count == 0 && (isAlphaNumeric(byte) || isShiftJisLeadByte(byte))) {
        text.line = source.lineNumber();
      }
      if (isShiftJisLeadByte(byte)) {
        reject(text, source, diagnostics, messages::doubleByteCharacter);
        return;
      }
      if (byte == ';') {
        skipUntil(source, '\n');
      }
      if ((byte == ';' || byte == '\n') && count > 0) {
        storeNopIfEmpty(text, count);
        return;
      }
      if (isAlphaNumeric(byte)) {
        // The tenth letter or digit is reported at once, before the rest of the line.
        if (count == LongestStatement) {
          reject(text, source, diagnostics, messages::invalidInstruction);
          return;
        }
        text.characters[count++] = static_cast<char>(byte);
        text.characters[count] = '\0';
      }
    }
  }
  storeNopIfEmpty(text, count);
}

}  // namespace rezaro
