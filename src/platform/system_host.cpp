// What the POSIX and the Windows host share: the source is a stdio stream on
// both, read without a buffer of its own.
#include "platform/system_host.h"

namespace rezaro {

std::size_t SystemHost::readSource(unsigned char* buffer, std::size_t room) {
  return source_ == nullptr ? 0 : std::fread(buffer, 1, room, source_);
}

bool SystemHost::sourceFailed() const { return source_ != nullptr && std::ferror(source_) != 0; }

bool SystemHost::rewindSource() {
  return source_ != nullptr && std::fseek(source_, 0, SEEK_SET) == 0;
}

void StandardStream::writeFile(const char* bytes, std::size_t size) {
  // A failed write does not end the run; the caller may ask writeFailed().
  if (std::fwrite(bytes, 1, size, file()) != size || std::fflush(file()) != 0) {
    failed_ = true;
  }
}

void SystemHost::closeSource() {
  if (source_ != nullptr) {
    static_cast<void>(std::fclose(source_));
    source_ = nullptr;
  }
}

}  // namespace rezaro
