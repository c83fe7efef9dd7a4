#include "source/directive_line.h"

#include <cstddef>
#include <cstring>

#include "source/byte_classes.h"
#include "source/source_stream.h"
#include "source/statement_reader.h"

namespace rezaro {

namespace {

constexpr std::size_t DirectiveLength = 14;

struct DirectiveText {
  char characters[DirectiveLength + 2] = {};
};

void readDirectiveText(SourceStream& source, DirectiveText& text) {
  for (std::size_t count = 0; count < DirectiveLength;) {
    const int byte = source.readByte();
    if (byte == SourceStream::EndOfInput || byte == '\n') {
      return;
    }
    text.characters[count++] = static_cast<char>(toUpperAscii(byte));
  }
}

// The setting behind `keyword`: a pointer to the byte right behind its first
// occurrence, or null when it does not occur. The search stops at a zero byte,
// and the bytes behind always lie within the buffer's zero padding.
const char* settingBehind(const DirectiveText& text, const char* keyword) {
  const char* found = std::strstr(text.characters, keyword);
  return found == nullptr ? nullptr : found + std::strlen(keyword);
}

}  // namespace

void readDirective(SourceStream& source, DirectiveSettings& settings) {
  if (!skipUntil(source, ';') || !skipUntil(source, '@')) {
    return;
  }
  DirectiveText text;
  readDirectiveText(source, text);
  if (const char* clock = settingBehind(text, "CLOCK="); clock != nullptr && clock[0] == '1') {
    settings.clockSelection = clock[1] == '0' ? ClockSelection::Clock10 : ClockSelection::Clock1;
  }
  if (const char* beep = settingBehind(text, "BEEP="); beep != nullptr && beep[0] == '0') {
    settings.beepEnabled = false;
  }
}

}  // namespace rezaro
