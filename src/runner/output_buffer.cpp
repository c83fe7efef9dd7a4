/*
 * Gathers bytes in a fixed buffer and writes them to the sink only when it is full, on flush, or
 * after each text or line end when immediate.
 */
#include "runner/output_buffer.h"

#include <algorithm>
#include <cstring>

#include "diagnostics/line_ends.h"

namespace rezaro {

void OutputBuffer::append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == sizeof buffer_) {
      flush();
    }
    const std::size_t size = std::min(bytes.size(), sizeof buffer_ - used_);
    std::memcpy(buffer_ + used_, bytes.data(), size);
    used_ += size;
    bytes.remove_prefix(size);
  }
}

void OutputBuffer::appendText(std::string_view text) {
  while (!text.empty()) {
    // copyWithCrLf consumes from `text` what fits; anything left means the buffer is full, so it
    // is flushed and copying resumes.
    used_ += copyWithCrLf(text, buffer_ + used_, sizeof buffer_ - used_);
    if (!text.empty()) {
      flush();
    }
  }
  if (immediate_) {
    flush();
  }
}

void OutputBuffer::endLine() {
  append("\r\n");
  if (immediate_) {
    flush();
  }
}

void OutputBuffer::flush() {
  if (used_ > 0) {
    sink_.write(buffer_, used_);
    used_ = 0;
  }
}

}  // namespace rezaro
