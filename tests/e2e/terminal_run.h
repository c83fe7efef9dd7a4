#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/program_run.h"

namespace rezaro::testing {

// A program under test (rezaro, unless another is named) running on a
// pseudo-terminal of its own, which is its standard input, output and error. The terminal passes
// bytes as they are (no CR added on output, no echo of what is typed); input
// is line by line, so 0x04 at the start of a line ends it.
class TerminalSession {
 public:
  // `environment` holds "NAME=value" settings; the locale variables, NO_COLOR
  // and TERM of the test's own environment are removed first.
  TerminalSession(const std::vector<std::string>& arguments,
                  const std::filesystem::path& workingFolder,
                  const std::vector<std::string>& environment,
                  Program program = Program::Assembler);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Reads what the program shows until `text` is among it; false when it is
  // not there after `seconds`.
  bool waitFor(std::string_view text, double seconds);
  // Types `bytes` on the terminal.
  void type(std::string_view bytes);
  // Reads until the program ends and returns its exit status; -1 when it did
  // not end by itself within `seconds` and was killed.
  int finish(double seconds);
  [[nodiscard]] const std::string& output() const { return output_; }

 private:
  // Reads what is there within `milliseconds`; false when the terminal closed.
  bool readSome(int milliseconds);

  int master_ = -1;
  pid_t child_ = -1;
  std::string output_;
};

// The text with every SGR escape sequence ("ESC [ ... m") taken out.
std::string withoutEscapes(std::string_view text);

}  // namespace rezaro::testing
