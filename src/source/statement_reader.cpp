#include "source/statement_reader.h"

#include <cstring>

#include "diagnostics/diagnostics.h"
#include "diagnostics/messages.h"
#include "platform/source_stream.h"
#include "source/byte_classes.h"

namespace rezaro {

namespace {

constexpr std::size_t LongestStatement = StatementText::Capacity - 1;

void storeNop(StatementText& text) { std::memcpy(text.characters, "NOP", 4); }

// Ends the statement with the characters stored, or "NOP" when there are none.
void finish(StatementText& text, std::size_t count) {
  if (count == 0) {
    storeNop(text);
  }
}

void reject(StatementText& text, SourceStream& source, Diagnostics& diagnostics,
            const char* message) {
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
  while (!source.atEnd()) {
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
  while (!source.atEnd()) {
    const int read = source.readByte();
    if (read != SourceStream::EndOfInput) {
      const int byte = toUpperAscii(read);
      if (isShiftJisLeadByte(byte)) {
        reject(text, source, diagnostics, messages::doubleByteCharacter);
        return;
      }
      if (byte == ';') {
        skipUntil(source, '\n');
      }
      if ((byte == ';' || byte == '\n') && count > 0) {
        finish(text, count);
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
  finish(text, count);
}

}  // namespace rezaro
