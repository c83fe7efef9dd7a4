#pragma once

#include <string>
#include <string_view>

namespace rezaro {

// The pieces one after another, built by appending (a literal in front of a
// temporary string makes GCC 12 warn wrongly about overlapping copies).
template <typename... Pieces>
[[nodiscard]] std::string joined(const Pieces&... pieces) {
  std::string text;
  (text.append(std::string_view(pieces)), ...);
  return text;
}

// `text` with every byte that is no part of well-formed UTF-8 made U+FFFD,
// since names and titles may come in any encoding.
[[nodiscard]] std::string wellFormedUtf8(std::string_view text);

// `text` as XML character data or an attribute value: well-formed UTF-8,
// markup escaped, line ends and tabs as references, and the characters that
// XML 1.0 refuses or that act as controls (C0 but for those, DEL, C1,
// U+FFFE, U+FFFF) made U+FFFD.
[[nodiscard]] std::string xmlEscaped(std::string_view text);

// `text` as one CSV field: quoted, with its quotes doubled, when it holds a
// comma, a quote or a line end.
[[nodiscard]] std::string csvField(std::string_view text);

}  // namespace rezaro
