#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/user_language.h"
#include "runner/output_buffer.h"

namespace rezaro {

// One text of rezaro-run besides its trace, in both languages.
struct RunnerText {
  std::string_view shiftJis;  // the Japanese text as redirected output carries it
  std::string_view japanese;  // the same, in UTF-8, for a UTF-8 terminal
  std::string_view english;
};

namespace runner_texts {

#define REZARO_RUNNER_TEXT(name, bytes, japanese, english) \
  inline constexpr RunnerText name{{bytes, sizeof(bytes) - 1}, japanese, english};
#include "runner/runner_texts.def"
#undef REZARO_RUNNER_TEXT

}  // namespace runner_texts

// What fills one "%s" of a text: a name from the command line goes out in the
// form the console shows names in; anything else as it is.
struct TextFill {
  std::string_view text;
  bool isName = false;
};

// Prints texts into one output in the user's language, in the form its console
// shows them (Shift_JIS bytes, or UTF-8 on a UTF-8 terminal), every line feed
// as CR LF.
class TextPrinter {
 public:
  TextPrinter(OutputBuffer& output, UserLanguage language, bool readable)
      : output_(output), language_(language), readable_(readable) {}

  // The text in the form this printer prints it, to fill another text with.
  [[nodiscard]] std::string_view form(const RunnerText& text) const;
  // Prints `text` with its "%s" filled by `fills` in order.
  void print(const RunnerText& text, std::initializer_list<TextFill> fills = {});

 private:
  void printName(std::string_view name);

  OutputBuffer& output_;
  UserLanguage language_;
  bool readable_;
};

}  // namespace rezaro
