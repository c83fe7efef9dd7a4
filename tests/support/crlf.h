#pragma once

#include <string>
#include <string_view>

namespace rezaro::testing {

// `text` with every line feed as CR LF, as the console and the image file
// carry it.
inline std::string withCrLf(std::string_view text) {
  std::string converted;
  for (const char byte : text) {
    if (byte == '\n') {
      converted += '\r';
    }
    converted += byte;
  }
  return converted;
}

}  // namespace rezaro::testing
