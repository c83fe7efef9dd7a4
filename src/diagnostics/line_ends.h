#pragma once

#include <cstddef>
#include <string_view>

namespace rezaro {

// Copies bytes from `text` into `out`, writing every line feed as CR LF, until
// `text` is used up or `out` has no room for the next byte (or pair). Returns the
// number of bytes written and advances `text` past what was copied. The console
// and the image file both go through here, so their line ends are identical on
// every platform.
[[nodiscard]] std::size_t copyWithCrLf(std::string_view& text, char* out, std::size_t room);

}  // namespace rezaro
