#include "platform/console.h"

#include <csignal>
#include <cstdio>

#include "platform/line_ends.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#ifdef __MINGW32__
// File names reach the program as the bytes the console gives, in the ANSI
// code page: MinGW's start-up code must not expand wildcards in them.
extern "C" {
int _dowildcard = 0;
}
#endif

namespace rezaro {

StandardOutput::StandardOutput() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
#ifdef SIGPIPE
  // A console nobody reads any more (a pipe whose reader has gone) is ignored
  // like any other failed write; it must not end the run before the image is
  // written.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
}

void StandardOutput::write(const char* bytes, std::size_t size) {
  // A console that cannot be written to is not an error of the run.
  static_cast<void>(std::fwrite(bytes, 1, size, stdout));
  static_cast<void>(std::fflush(stdout));
}

void Console::print(std::string_view text) {
  while (!text.empty()) {
    used_ += copyWithCrLf(text, buffer_ + used_, sizeof buffer_ - used_);
    if (!text.empty()) {
      flush();
    }
  }
}

void Console::printWithText(std::string_view format, std::string_view text) {
  const std::size_t placeholder = format.find("%s");
  print(format.substr(0, placeholder));
  if (placeholder != std::string_view::npos) {
    print(text);
    print(format.substr(placeholder + 2));
  }
}

// The formats and arguments are the program's own constants, checked by the
// tests, so the non-literal format is safe here.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif

void Console::printFormatted(const char* format, int number) {
  char line[LineCapacity];
  printLine(line, std::snprintf(line, sizeof line, format, number));
}

void Console::printFormatted(const char* format, int number, const char* text) {
  char line[LineCapacity];
  printLine(line, std::snprintf(line, sizeof line, format, number, text));
}

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

void Console::printLine(const char* line, int length) {
  if (length > 0) {
    const auto size = static_cast<std::size_t>(length);
    print(std::string_view(line, size < LineCapacity ? size : LineCapacity - 1));
  }
}

void Console::flush() {
  if (used_ > 0) {
    sink_.write(buffer_, used_);
    used_ = 0;
  }
}

}  // namespace rezaro
