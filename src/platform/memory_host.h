#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "platform/host.h"

namespace rezaro {

// Faults that the in-memory host can inject, one for each step of a run's I/O.
struct HostFaults {
  static constexpr std::size_t Never = static_cast<std::size_t>(-1);

  bool openFails = false;
  std::size_t readFailsAfter = Never;  // source bytes delivered before a read fails
  bool rewindFails = false;
  bool temporaryFails = false;          // no temporary file can be made beside the image
  std::size_t writeFailsAfter = Never;  // image bytes accepted before a write fails
  bool closeFails = false;
  bool renameFails = false;
};

// A host that keeps its files and its console in memory: plain files under
// one working folder, and no devices. A folder exists while a file lies in it.
class MemoryHost final : public Host, public ConsoleSink {
 public:
  // Files by their name relative to the working folder, '/' between folders.
  std::map<std::string, std::string> files;
  std::string consoleBytes;
  HostFaults faults;

  bool openSource(const char* name) override;
  std::size_t readSource(unsigned char* buffer, std::size_t room) override;
  [[nodiscard]] bool sourceFailed() const override { return sourceFailed_; }
  bool rewindSource() override;
  void closeSource() override { sourceOpen_ = false; }

  bool namesSource(const char* name) override;
  ImageNameKind imageNameKind(const char* name) override;
  bool createTemporaryImage(const char* name) override;
  bool openImageInPlace(const char* name) override;
  bool writeImage(const char* bytes, std::size_t size) override;
  bool closeImage() override;
  bool replaceImage() override;
  void discardTemporaryImage() override;

  ConsoleSink& console() override { return *this; }
  void write(const char* bytes, std::size_t size) override { consoleBytes.append(bytes, size); }

  // The key of `name` in `files` ("./a" is "a"), or empty when it cannot name a
  // file there.
  [[nodiscard]] static std::string fileName(const char* name);

 private:
  [[nodiscard]] bool folderExists(const std::string& file) const;

  std::string sourceName_;  // kept after the source is closed
  std::string source_;
  std::size_t sourcePosition_ = 0;
  bool sourceOpen_ = false;
  bool sourceFailed_ = false;

  std::string imageTarget_;  // the file that the image is written to, or will replace
  std::string image_;
  bool imageOpen_ = false;
  bool temporaryExists_ = false;
};

}  // namespace rezaro
