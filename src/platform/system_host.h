#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/user_language.h"
#include "platform/wide_text.h"

namespace rezaro {

// Sets the process up once, before anything is printed: standard output and
// standard error in binary (our own layer makes the CR LF); no signal for a pipe nobody reads or
// a file-size limit, so that such writes fail like any other; and an
// interruption (Ctrl+C, SIGTERM, SIGHUP, a closed console) that removes a
// temporary image file before the process ends as it would have.
void prepareProcess();

// Windows: the wide command line as the UTF-8 names that the assembler works
// on; SystemHost turns them back into UTF-16 to open files, so that any name
// opens whatever the system's ANSI code page.
class Utf8CommandLine {
 public:
  Utf8CommandLine(int count, wchar_t** wide);
  char** arguments() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// The language of the user's messages: on POSIX systems the first of LC_ALL,
// LC_MESSAGES and LANG that is set decides (Japanese when it starts with "ja");
// on Windows the user's display language.
[[nodiscard]] UserLanguage userLanguage();

// The identity of an open file. `regular` is false for a device, a FIFO or a
// terminal, which are never "the same file" as another name.
struct FileIdentity {
  bool regular = false;
  unsigned long long volume = 0;
  unsigned long long index = 0;
};

// Standard output or standard error as a console: a terminal or a Windows
// console, or a file or pipe that it is redirected to.
class StandardStream final : public ConsoleSink {
 public:
  enum class Which { Output, Errors };

  explicit StandardStream(Which which) : which_(which) {}
  StandardStream(const StandardStream&) = delete;
  StandardStream& operator=(const StandardStream&) = delete;
#ifdef _WIN32
  ~StandardStream();  // gives the console back the mode it had
#else
  ~StandardStream() = default;
#endif

  TerminalFacts terminalFacts() override;
  Charset localeCharset() override;
#ifdef _WIN32
  Charset namesCharset() override { return Charset::Utf8; }  // as Utf8CommandLine made them
#endif
  void write(const char* bytes, std::size_t size) override;
  [[nodiscard]] bool writeFailed() const override { return failed_; }
  std::size_t encodeName(std::string_view& name, char* out, std::size_t room) override;

 private:
  [[nodiscard]] std::FILE* file() const { return which_ == Which::Output ? stdout : stderr; }
  // Writes to the file the stream is redirected to.
  void writeFile(const char* bytes, std::size_t size);

  Which which_;
  bool failed_ = false;
#ifdef _WIN32
  // A Windows console, written in UTF-16; null for redirected output.
  bool enableColours(unsigned long mode);
  void writeConsoleUnits(const wchar_t* units, unsigned long count);
  void* console_ = nullptr;
  unsigned long consoleMode_ = 0;  // the console's mode before colours were enabled
  bool consoleModeChanged_ = false;
  Utf16Decoder consoleDecoder_;
#endif
};

// The host that the programs run on: the operating system's files, standard
// output, and standard error for rezaro-run's messages. posix_host.cpp and
// windows_host.cpp implement it, one per system; system_host.cpp holds what
// the two share.
class SystemHost final : public Host {
 public:
  SystemHost() = default;
  SystemHost(const SystemHost&) = delete;
  SystemHost& operator=(const SystemHost&) = delete;
  ~SystemHost();

  bool openSource(const char* name) override;
  std::size_t readSource(unsigned char* buffer, std::size_t room) override;
  [[nodiscard]] bool sourceFailed() const override;
  bool rewindSource() override;
  void closeSource() override;

  // A regular file, or a name that does not exist yet, is replaced whole or
  // not at all: the image goes to a temporary file beside the file it
  // replaces, which then takes its place. Anything else (a device, a FIFO, a
  // dangling link), a folder where no temporary file can be made, and a file
  // that cannot be replaced but can be written are written in place. The
  // source is never written: its identity is compared with what is actually
  // replaced or opened, never with what a name led to earlier.
  ImageWriteOutcome writeImage(const char* name, std::string_view bytes) override;

  ConsoleSink& console() override { return output_; }
  ConsoleSink& errorConsole() { return errors_; }

 private:
  std::FILE* source_ = nullptr;
  FileIdentity sourceIdentity_;
  StandardStream output_{StandardStream::Which::Output};
  StandardStream errors_{StandardStream::Which::Errors};
};

}  // namespace rezaro
