#pragma once

#include <string>

#include "assembler/diagnostics.h"
#include "diagnostics/console.h"
#include "listing/listing_printer.h"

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

// Diagnostics printed into a captured console as a listing shows them,
// counts at zero.
struct CapturedDiagnostics final : DiagnosticListener {
  CapturedDiagnostics() = default;
  CapturedDiagnostics(const CapturedDiagnostics&) = delete;
  CapturedDiagnostics& operator=(const CapturedDiagnostics&) = delete;
  ~CapturedDiagnostics() = default;

  void diagnosed(const Diagnostic& diagnostic) override {
    printDiagnostic(output.console, diagnostic);
  }

  CapturedConsole output;
  Diagnostics diagnostics{this, 0, {}, {}};
};

}  // namespace rezaro::testing
