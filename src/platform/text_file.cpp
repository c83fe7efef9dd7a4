/*
 * Writes text to a file in binary through a 1024-byte chunk that copyWithCrLf fills, and tells a
 * failed open apart from a later failure.
 */
#include "platform/text_file.h"

#include <cstdio>

#include "platform/line_ends.h"

namespace rezaro {

WriteOutcome writeTextFile(const char* name, std::string_view text) {
  std::FILE* file = std::fopen(name, "wb");
  if (file == nullptr) {
    return WriteOutcome::NotOpened;
  }
  bool written = true;
  char chunk[1024];
  while (written && !text.empty()) {
    const std::size_t size = copyWithCrLf(text, chunk, sizeof chunk);
    written = std::fwrite(chunk, 1, size, file) == size;
  }
  // The flush and the close run even after a write failed, so the file is closed on every path,
  // and && keeps any earlier failure.
  written = std::fflush(file) == 0 && written;
  written = std::fclose(file) == 0 && written;
  return written ? WriteOutcome::Written : WriteOutcome::NotWritten;
}

}  // namespace rezaro
