/*
 * Adapts the host's single source file to the FileReader interface. open_ records whether the host
 * file is open, so reads, failure and rewind act as an empty input when it is not, and a second
 * close makes no host call.
 */
#pragma once

#include "platform/host.h"
#include "source/file_reader.h"

namespace rezaro {

// The host's source file as the assembler's byte source; closed with it.
class HostSource final : public FileReader {
 public:
  explicit HostSource(Host& host) : host_(host) {}
  HostSource(const HostSource&) = delete;
  HostSource& operator=(const HostSource&) = delete;
  ~HostSource() { close(); }

  [[nodiscard]] bool open(const char* name) override {
    close();
    open_ = host_.openSource(name);
    return open_;
  }
  void close() override {
    if (open_) {
      host_.closeSource();
      open_ = false;
    }
  }

  std::size_t read(unsigned char* buffer, std::size_t room) override {
    return open_ ? host_.readSource(buffer, room) : 0;
  }
  [[nodiscard]] bool failed() const override { return open_ && host_.sourceFailed(); }
  bool rewind() override { return open_ && host_.rewindSource(); }

 private:
  Host& host_;
  bool open_ = false;
};

}  // namespace rezaro
