/*
 * The loop counts bytes taken from `text` and bytes written to `out` separately, because a line
 * feed takes one byte and writes two.
 */
#include "diagnostics/line_ends.h"

namespace rezaro {

std::size_t copyWithCrLf(std::string_view& text, char* out, std::size_t room) {
  std::size_t used = 0;
  std::size_t taken = 0;
  for (; taken < text.size(); ++taken) {
    const char byte = text[taken];
    const std::size_t width = byte == '\n' ? 2 : 1;
    // Since used never exceeds room, this cannot underflow. With one byte of room left, a line
    // feed stops the copy.
    if (room - used < width) {
      break;
    }
    if (byte == '\n') {
      out[used++] = '\r';
    }
    out[used++] = byte;
  }
  text.remove_prefix(taken);
  return used;
}

}  // namespace rezaro
