#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "image/image_reader.h"
#include "platform/charset.h"
#include "platform/user_language.h"
#include "runner/output_buffer.h"

namespace rezaro {

// One text of rezaro-run besides its trace, in both languages.
struct RunnerText {
  std::string_view shiftJis;  // the Japanese text for a locale that is not UTF-8
  std::string_view japanese;  // the same, in UTF-8, for a UTF-8 locale
  std::string_view english;
};

namespace runner_texts {

#define REZARO_RUNNER_TEXT(name, bytes, japanese, english) \
  inline constexpr RunnerText name{{bytes, sizeof(bytes) - 1}, japanese, english};
#include "runner/runner_texts.def"
#undef REZARO_RUNNER_TEXT

}  // namespace runner_texts

// Which of a text's forms is wanted.
enum class TextForm { English, ShiftJis, Japanese };

[[nodiscard]] std::string_view formOf(const RunnerText& text, TextForm form);

// `text` with its "%s" replaced by `values` in order.
[[nodiscard]] std::string fillText(std::string_view text,
                                   std::initializer_list<std::string_view> values);

// What an image file should hold where `error` found it wrong, as the message
// says it behind the file's name: "line 5: expected 0 or 1 (slot 0, bit 4)".
[[nodiscard]] std::string describeImageError(const ImageError& error, TextForm form);

// What fills one "%s" of a text: a name from the command line goes out
// cleaned, in the form the console shows names in; anything else as it is.
struct TextFill {
  std::string_view text;
  bool isName = false;
};

// How text from outside the program goes out: titles and words judged in
// `charset`, names in `names` (the set the host holds them in), quoted as a
// shell reads them where a person looks at a terminal, else only cleaned.
struct OutsideTexts {
  Charset charset = Charset::Utf8;
  Charset names = Charset::Utf8;
  bool quoteNames = false;
};

// The texts of a stream whose locale's set is `locale`, whether or not it is
// a terminal: Japanese in UTF-8 under a UTF-8 locale, else in Shift_JIS;
// outside texts judged as Shift_JIS under a Shift_JIS locale, else as UTF-8.
[[nodiscard]] TextForm textFormFor(UserLanguage language, Charset locale);
[[nodiscard]] Charset outsideCharsetFor(Charset locale);

// A check's title as a report in `charset` shows it: a title written in the
// other set (UTF-8 or Shift_JIS) converted, what the set lacks escaped, and
// everything cleaned as cleanText() cleans it.
[[nodiscard]] std::string shownTitle(std::string_view title, Charset charset);

// Prints texts into one output in one form, every line feed as CR LF.
class TextPrinter {
 public:
  TextPrinter(OutputBuffer& output, TextForm form, OutsideTexts outside = {})
      : output_(output), form_(form), outside_(outside) {}

  // The text in the form this printer prints it, to fill another text with.
  [[nodiscard]] std::string_view form(const RunnerText& text) const { return formOf(text, form_); }
  [[nodiscard]] TextForm textForm() const { return form_; }
  [[nodiscard]] Charset charset() const { return outside_.charset; }
  // Prints `text` with its "%s" filled by `fills` in order.
  void print(const RunnerText& text, std::initializer_list<TextFill> fills = {});

 private:
  void printName(std::string_view given);

  OutputBuffer& output_;
  TextForm form_;
  OutsideTexts outside_;
};

}  // namespace rezaro
