#pragma once

#include <cstddef>
#include <string>

#include "platform/host.h"

namespace rezaro::embed {

// What a program prints to a pipe, kept: no terminal, the user's locale of
// `charset`.
class KeptOutput final : public ConsoleSink {
 public:
  explicit KeptOutput(Charset charset = Charset::Unknown) : charset_(charset) {}

  void write(const char* text, std::size_t size) override { bytes.append(text, size); }
  Charset localeCharset() override { return charset_; }

  std::string bytes;

 private:
  Charset charset_;
};

}  // namespace rezaro::embed
