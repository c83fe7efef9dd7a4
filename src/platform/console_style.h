#pragma once

#include <string_view>

namespace rezaro {

// What a console text is, as far as its colour on a terminal goes.
enum class TextKind : unsigned char {
  Plain,
  Error,       // "エラー：..." : bold red
  Warning,     // "警告：..." : yellow
  Success,     // "アセンブル成功": green
  ErrorTotal,  // "%d個のエラー": red
};

// One text of the console catalogue: the Shift_JIS bytes that redirected output
// carries, the same text in UTF-8 for a UTF-8 terminal, and its kind.
struct ConsoleText {
  std::string_view bytes;
  std::string_view readable;
  TextKind kind = TextKind::Plain;

  // Where a plain byte text is wanted, a catalogue text is its Shift_JIS bytes.
  constexpr operator std::string_view() const noexcept { return bytes; }  // NOLINT
};

// How a console shows what the assembler prints. The default is what redirected
// output gets: Shift_JIS, no colour, written once at the end of a small run.
struct ConsoleStyle {
  bool readableTexts = false;  // catalogue texts in UTF-8
  bool colour = false;         // SGR colours around errors, warnings and the summary
  bool immediate = false;      // each print reaches the screen at once
};

// What the platform found out about standard output. The locale and the
// environment are looked at only once output is known to be a terminal.
struct TerminalFacts {
  bool terminal = false;
  std::string_view codeset;       // the character set of a terminal's locale
  bool coloursPossible = false;   // the terminal takes SGR sequences
  const char* noColor = nullptr;  // the NO_COLOR variable, if set
  const char* term = nullptr;     // the TERM variable, if set
};

// Redirected output and a terminal whose character set is not UTF-8 get the
// bytes of the catalogue unchanged; colours need a terminal that takes them,
// an empty or unset NO_COLOR and a TERM other than "dumb".
ConsoleStyle chooseConsoleStyle(const TerminalFacts& facts);

}  // namespace rezaro
