#pragma once

#include <cstddef>
#include <string_view>

#include "platform/host.h"

namespace rezaro {

// Bytes on their way to a console sink, gathered into large writes so that a
// long trace costs few system calls. On a terminal every finished line goes
// out at once, so that a long run shows as it goes.
class OutputBuffer {
 public:
  OutputBuffer(ConsoleSink& sink, bool immediate) : sink_(sink), immediate_(immediate) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  ~OutputBuffer() { flush(); }

  // The bytes as they are.
  void append(std::string_view bytes);
  // Text whose line feeds leave as CR LF, as all of the program's lines do.
  void appendText(std::string_view text);
  void endLine();
  void flush();

  [[nodiscard]] ConsoleSink& sink() { return sink_; }
  // Whether what was written so far could not all be written.
  [[nodiscard]] bool failed() const { return sink_.writeFailed(); }

 private:
  ConsoleSink& sink_;
  bool immediate_;
  char buffer_[1 << 16] = {};
  std::size_t used_ = 0;
};

}  // namespace rezaro
