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
  SourceLine,  // "prog.asm:5" behind a listing entry: dim
};

// One text of the console catalogue: the Shift_JIS bytes that redirected output
// carries, the same text in UTF-8 for a UTF-8 terminal, its kind, and what it
// means in English, for readers who do not read Japanese.
struct ConsoleText {
  std::string_view bytes;
  std::string_view readable;
  TextKind kind = TextKind::Plain;
  std::string_view english;

  // Where a plain byte text is wanted, a catalogue text is its Shift_JIS bytes.
  constexpr operator std::string_view() const noexcept { return bytes; }  // NOLINT
};

}  // namespace rezaro
