#pragma once

#include <string>

#include "diagnostics/console.h"
#include "diagnostics/diagnostics.h"

namespace rezaro::testing {

// A console whose bytes land in a string.
class CapturedConsole final : public ConsoleSink {
 public:
  void write(const char* bytes, std::size_t size) override { bytes_.append(bytes, size); }

  // Everything printed so far, flushed.
  const std::string& bytes() {
    console.flush();
    return bytes_;
  }

  // Everything printed since the last take().
  std::string take() {
    console.flush();
    std::string taken;
    taken.swap(bytes_);
    return taken;
  }

  // Declared behind the bytes so that its final flush still finds them.
 private:
  std::string bytes_;

 public:
  Console console{*this};
};

// Diagnostics printing into a captured console, counts at zero.
struct CapturedDiagnostics {
  CapturedConsole output;
  Diagnostics diagnostics{output.console, {}};
};

}  // namespace rezaro::testing
