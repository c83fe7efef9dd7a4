#include "runner/runner_texts.h"

#include "diagnostics/terminal_names.h"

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

void TextPrinter::printName(std::string_view given) {
  const std::string shown =
      outside_.quoteNames ? terminalName(given, outside_.names) : cleanText(given, outside_.names);
  std::string_view name = shown;
  while (!name.empty()) {
    char piece[256];
    const std::size_t size = output_.sink().encodeName(name, piece, sizeof piece);
    output_.append(std::string_view(piece, size));
  }
}

}  // namespace rezaro
