#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/wide_text.h"

namespace rezaro {

// Sets the process up once, before anything is printed: standard output in
// binary (our own layer makes the CR LF), and no signal for a pipe nobody
// reads or a file-size limit, so that such writes fail like any other.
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

// The host that the rezaro program runs on: the operating system's files and
// standard output.
class SystemHost final : public Host, public ConsoleSink {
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

  ImageWriteOutcome writeImage(const char* name, std::string_view bytes) override;

  ConsoleSink& console() override { return *this; }
  TerminalFacts terminalFacts() override;
  void write(const char* bytes, std::size_t size) override;
  std::size_t encodeName(std::string_view& name, char* out, std::size_t room) override;

 private:
  // A regular file, or a name that does not exist yet, is replaced whole or
  // not at all: the image goes to a temporary file beside it, which then
  // takes its place. Anything else (a device, a FIFO), or a folder where no
  // temporary file can be made, is written in place.
  enum class ImageNameKind { RegularOrMissing, Other };
  bool namesSource(const char* name);
  ImageNameKind imageNameKind(const char* name);
  bool createTemporaryImage(const char* name);
  bool openImageInPlace(const char* name);
  bool writeImageBytes(std::string_view bytes);
  bool closeImage();
  bool replaceImage();
  void discardTemporaryImage();
  ImageWriteOutcome writeThroughTemporary(std::string_view bytes);

  // Enough for any path the system takes, and the temporary file's suffix.
  static constexpr std::size_t PathCapacity = 4096 + 64;

  // The identity of the source file, kept after it is closed; `regular` is
  // false for a device, a FIFO or a terminal, which are never "the same file".
  struct FileIdentity {
    bool regular = false;
    unsigned long long volume = 0;
    unsigned long long index = 0;
  };

  // A Windows console, written in UTF-16; null for redirected output.
  bool enableColours(unsigned long mode);
  void writeConsoleUnits(const wchar_t* units, unsigned long count);
  void* consoleOutput_ = nullptr;
  unsigned long consoleMode_ = 0;  // the console's mode before colours were enabled
  bool consoleModeChanged_ = false;
  Utf16Decoder consoleDecoder_;

  std::FILE* source_ = nullptr;
  FileIdentity sourceIdentity_;
  std::FILE* image_ = nullptr;
  char temporaryPath_[PathCapacity] = {};  // empty when there is no temporary file
  char targetPath_[PathCapacity] = {};     // the file the temporary file replaces
};

}  // namespace rezaro
