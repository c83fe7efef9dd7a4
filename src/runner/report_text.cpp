/*
 * Turns arbitrary bytes into text fit for the machine reports. eachCharacter splits the input into
 * ASCII bytes, whole UTF-8 sequences and stray bytes, and each public function rebuilds the text
 * from those pieces. Replacement, U+FFFD, stands in for a stray byte or, in XML, for a refused
 * character. csvField makes the text well-formed first and only then decides on quoting.
 */
#include "runner/report_text.h"

#include "diagnostics/utf8_sequence.h"

namespace rezaro {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// Walks `text` one character at a time: an ASCII byte, a whole UTF-8
// sequence, or a stray byte (as an empty view).
template <typename Take>
void eachCharacter(std::string_view text, Take take) {
  while (!text.empty()) {
    const bool ascii = static_cast<unsigned char>(text[0]) < 0x80;
    // A stray lead or continuation byte gives length 0.
    const std::size_t length = ascii ? 1 : utf8SequenceLength(text);
    take(length == 0 ? std::string_view() : text.substr(0, length));
    // A stray byte is skipped alone, so the walk always advances and never loses the byte after
    // it.
    text.remove_prefix(length == 0 ? 1 : length);
  }
}

bool refusedInXml(std::string_view character) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(character[at]); };
  if (character.size() == 1) {
    // C0 controls and DEL; tab, LF and CR never get here, since xmlEscaped references them first.
    return byte(0) < 0x20 || byte(0) == 0x7F;
  }
  // U+0080 to U+009F are encoded as C2 80 to C2 9F.
  const bool c1 = character.size() == 2 && byte(0) == 0xC2 && byte(1) < 0xA0;
  // U+FFFE and U+FFFF are encoded as EF BF BE and EF BF BF.
  const bool nonCharacter =
      character.size() == 3 && byte(0) == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE;
  return c1 || nonCharacter;
}

std::string_view xmlReference(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\t':
      return "&#9;";
    case '\n':
      return "&#10;";
    case '\r':
      return "&#13;";
    default:
      return {};
  }
}

}  // namespace

std::string wellFormedUtf8(std::string_view text) {
  std::string result;
  eachCharacter(text, [&](std::string_view character) {
    result.append(character.empty() ? Replacement : character);
  });
  return result;
}

std::string xmlEscaped(std::string_view text) {
  std::string result;
  eachCharacter(text, [&](std::string_view character) {
    const std::string_view reference =
        character.size() == 1 ? xmlReference(character[0]) : std::string_view();
    if (!reference.empty()) {
      result.append(reference);
    } else if (character.empty() || refusedInXml(character)) {
      result.append(Replacement);
    } else {
      result.append(character);
    }
  });
  return result;
}

std::string csvField(std::string_view text) {
  std::string valid = wellFormedUtf8(text);
  // Text without a comma, quote or line end goes out as it is.
  if (valid.find_first_of(",\"\r\n") == std::string::npos) {
    return valid;
  }
  std::string quoted = "\"";
  // Example: a"b becomes "a""b", quotes included.
  for (const char c : valid) {
    quoted += c;
    if (c == '"') {
      quoted += '"';
    }
  }
  return quoted + "\"";
}

}  // namespace rezaro
