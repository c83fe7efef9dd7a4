#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "platform/host.h"

namespace rezaro {

// A host that keeps its files and its console in memory: plain files under
// one working folder, and no devices. A folder exists while a file lies in it.
class MemoryHost final : public Host, public ConsoleSink {
 public:
  // Files by their name relative to the working folder, as fileInFolder()
  // gives it.
  std::map<std::string, std::string> files;
  std::string consoleBytes;
  Charset charset = Charset::Unknown;  // the locale's, as a test sets it

  bool openSource(const char* name) override;
  std::size_t readSource(unsigned char* buffer, std::size_t room) override;
  [[nodiscard]] bool sourceFailed() const override { return false; }
  bool rewindSource() override;
  void closeSource() override { sourceOpen_ = false; }

  ImageWriteOutcome writeImage(const char* name, std::string_view bytes) override;

  ConsoleSink& console() override { return *this; }
  void write(const char* bytes, std::size_t size) override { consoleBytes.append(bytes, size); }
  Charset localeCharset() override { return charset; }

 private:
  [[nodiscard]] bool folderExists(const std::string& file) const;

  std::string sourceName_;  // kept after the source is closed
  std::string source_;
  std::size_t sourcePosition_ = 0;
  bool sourceOpen_ = false;
};

}  // namespace rezaro
