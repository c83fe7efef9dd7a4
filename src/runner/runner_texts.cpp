#include "runner/runner_texts.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "diagnostics/shift_jis_sequence.h"
#include "diagnostics/shift_jis_table.h"
#include "diagnostics/terminal_names.h"
#include "diagnostics/utf8_sequence.h"

namespace rezaro {

namespace texts = runner_texts;

std::string_view formOf(const RunnerText& text, TextForm form) {
  switch (form) {
    case TextForm::English:
      return text.english;
    case TextForm::ShiftJis:
      return text.shiftJis;
    case TextForm::Japanese:
      break;
  }
  return text.japanese;
}

namespace {

// Hands `piece` the text around the first `count` "%s" and `fill` the index
// of each "%s" in turn.
template <typename Piece, typename Fill>
void walkPlaceholders(std::string_view text, std::size_t count, Piece piece, Fill fill) {
  for (std::size_t index = 0; index < count; ++index) {
    const std::size_t placeholder = text.find("%s");
    if (placeholder == std::string_view::npos) {
      break;
    }
    piece(text.substr(0, placeholder));
    fill(index);
    text.remove_prefix(placeholder + 2);
  }
  piece(text);
}

}  // namespace

std::string fillText(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string filled;
  walkPlaceholders(
      text, values.size(), [&](std::string_view piece) { filled.append(piece); },
      [&](std::size_t index) { filled.append(values.begin()[index]); });
  return filled;
}

namespace {

const RunnerText& imageProblemText(ImageProblem problem) {
  switch (problem) {
    case ImageProblem::TooLong:
      return texts::imageTooLong;
    case ImageProblem::BitExpected:
      return texts::imageBit;
    case ImageProblem::ClockLineExpected:
      return texts::imageClockLine;
    case ImageProblem::SecondClock:
      return texts::imageSecondClock;
    case ImageProblem::NoClock:
      return texts::imageNoClock;
    case ImageProblem::BeepExpected:
      return texts::imageBeep;
    case ImageProblem::LineEndMissing:
      return texts::imageLineEnd;
    case ImageProblem::LineMissing:
      return texts::imageLineMissing;
    case ImageProblem::ExtraLine:
      break;
  }
  return texts::imageExtraLine;
}

}  // namespace

std::string describeImageError(const ImageError& error, TextForm form) {
  // Line 8 s + b + 1 holds bit b of slot s; other texts take the line alone.
  const std::string line = std::to_string(error.line);
  const std::string slot = std::to_string((error.line - 1) / 8);
  const std::string bit = std::to_string((error.line - 1) % 8);
  return fillText(formOf(imageProblemText(error.problem), form), {line, slot, bit});
}

void TextPrinter::print(const RunnerText& text, std::initializer_list<TextFill> fills) {
  walkPlaceholders(
      form(text), fills.size(), [&](std::string_view piece) { output_.appendText(piece); },
      [&](std::size_t index) {
        const TextFill& fill = fills.begin()[index];
        if (fill.isName) {
          printName(fill.text);
        } else {
          output_.appendText(fill.text);
        }
      });
}

TextForm textFormFor(UserLanguage language, Charset locale) {
  if (language == UserLanguage::English) {
    return TextForm::English;
  }
  return locale == Charset::Utf8 ? TextForm::Japanese : TextForm::ShiftJis;
}

Charset outsideCharsetFor(Charset locale) {
  return locale == Charset::ShiftJis ? Charset::ShiftJis : Charset::Utf8;
}

namespace {

namespace table = shift_jis_table;

constexpr char32_t HalfWidthKatakana = 0xFF61;  // the character of byte 0xA1

// The entry of `table` whose half that `key` picks equals `value`.
template <std::size_t Size, typename Key>
std::optional<std::uint32_t> entryFor(const std::uint32_t (&entries)[Size], std::uint32_t value,
                                      Key key) {
  const auto* found = std::lower_bound(
      std::begin(entries), std::end(entries), value,
      [&](std::uint32_t entry, std::uint32_t wanted) { return key(entry) < wanted; });
  if (found == std::end(entries) || key(*found) != value) {
    return std::nullopt;
  }
  return *found;
}

std::uint32_t codeOf(std::uint32_t entry) { return entry >> 16; }
std::uint32_t characterOf(std::uint32_t entry) { return entry & 0xFFFF; }

void appendUtf8(std::string& out, char32_t character) {
  if (character < 0x800) {
    out += static_cast<char>(0xC0 | character >> 6);
  } else {
    out += static_cast<char>(0xE0 | character >> 12);
    out += static_cast<char>(0x80 | (character >> 6 & 0x3F));
  }
  out += static_cast<char>(0x80 | (character & 0x3F));
}

char32_t decodeUtf8(std::string_view sequence) {
  constexpr unsigned char LeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t character = static_cast<unsigned char>(sequence[0]) & LeadBits[sequence.size()];
  for (const char byte : sequence.substr(1)) {
    character = character << 6 | (static_cast<unsigned char>(byte) & 0x3FU);
  }
  return character;
}

// One character of a Shift_JIS title in UTF-8, or escaped when it has none.
std::string utf8Of(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) {
    std::string out;
    appendUtf8(out, HalfWidthKatakana + lead - 0xA1U);
    return out;
  }
  const std::uint32_t code =
      (std::uint32_t{lead} << 8U) | std::uint32_t{static_cast<unsigned char>(character[1])};
  const std::optional<std::uint32_t> entry = entryFor(table::ByShiftJis, code, codeOf);
  if (!entry) {
    return cleanText(character, Charset::Utf8);
  }
  std::string out;
  appendUtf8(out, characterOf(*entry));
  return out;
}

// One character of a UTF-8 title in Shift_JIS, or escaped when it has none.
std::string shiftJisOf(std::string_view sequence) {
  const char32_t character = decodeUtf8(sequence);
  if (character >= HalfWidthKatakana && character <= HalfWidthKatakana + 0x3E) {
    return std::string(1, static_cast<char>(character - HalfWidthKatakana + 0xA1));
  }
  const std::optional<std::uint32_t> entry =
      character > 0x9F && character <= 0xFFFF
          ? entryFor(table::ByUnicode, static_cast<std::uint32_t>(character), characterOf)
          : std::nullopt;
  if (!entry) {
    return cleanText(sequence, Charset::ShiftJis);
  }
  const std::uint32_t code = codeOf(*entry);
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// Walks `text` a character at a time: ASCII cleaned as it is, the rest
// handed to `convert`; empty when a byte starts no character of `length`.
template <typename Length, typename Convert>
std::optional<std::string> convertedText(std::string_view text, Charset charset, Length length,
                                         Convert convert) {
  std::string out;
  while (!text.empty()) {
    const std::size_t size = static_cast<unsigned char>(text[0]) < 0x80 ? 1 : length(text);
    if (size == 0) {
      return std::nullopt;
    }
    const std::string_view character = text.substr(0, size);
    out += size == 1 && static_cast<unsigned char>(text[0]) < 0x80 ? cleanText(character, charset)
                                                                   : convert(character);
    text.remove_prefix(size);
  }
  return out;
}

}  // namespace

std::string shownTitle(std::string_view title, Charset charset) {
  std::optional<std::string> converted;
  if (charset == Charset::ShiftJis && isUtf8BeyondAscii(title)) {
    converted = convertedText(title, charset, utf8SequenceLength, shiftJisOf);
  } else if (charset == Charset::Utf8 && !isUtf8BeyondAscii(title)) {
    converted = convertedText(title, charset, shiftJisSequenceLength, utf8Of);
  }
  return converted ? *converted : cleanText(title, charset);
}

void TextPrinter::printName(std::string_view given) {
  const std::string shown =
      outside_.quoteNames ? terminalName(given, outside_.names) : cleanText(given, outside_.names);
  // A host that holds names in UTF-8 (Windows converts its wide command
  // line) gives them as they are to output in UTF-8, such as a console page
  // of UTF-8 redirected; its own form would put them in the ANSI page.
  if (charset() == Charset::Utf8 && output_.sink().namesCharset() == Charset::Utf8) {
    output_.append(shown);
    return;
  }
  std::string_view name = shown;
  while (!name.empty()) {
    char piece[256];
    const std::size_t size = output_.sink().encodeName(name, piece, sizeof piece);
    output_.append(std::string_view(piece, size));
  }
}

}  // namespace rezaro
