#include "platform/source_stream.h"

#include <sys/stat.h>

namespace rezaro {

namespace {

constexpr unsigned char CtrlZ = 0x1A;

bool isFolder(std::FILE* file) {
#ifdef _WIN32
  // A Windows console cannot open a folder as a file in the first place.
  static_cast<void>(file);
  return false;
#else
  struct stat status {};
  return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
#endif
}

}  // namespace

bool SourceStream::open(const char* name) {
  close();
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) {
    return false;
  }
  if (isFolder(file)) {
    static_cast<void>(std::fclose(file));
    return false;
  }
  // Our own buffer is the only one: reads go straight into it.
  static_cast<void>(std::setvbuf(file, nullptr, _IONBF, 0));
  file_ = file;
  rewind();
  return true;
}

void SourceStream::openBytes(std::string_view bytes) {
  close();
  memory_ = reinterpret_cast<const unsigned char*>(bytes.data());
  memorySize_ = bytes.size();
  rewind();
}

void SourceStream::close() {
  if (file_ != nullptr) {
    static_cast<void>(std::fclose(file_));
    file_ = nullptr;
  }
  memory_ = nullptr;
  memorySize_ = 0;
  next_ = limit_ = nullptr;
  chunksRead_ = firstChunkSize_ = 0;
  exhausted_ = atEnd_ = failed_ = false;
}

// Makes [begin, begin + size) the bytes to deliver, cut at the first Ctrl-Z.
void SourceStream::setWindow(const unsigned char* begin, std::size_t size) {
  next_ = begin;
  limit_ = begin + size;
  if (size == 0) {
    return;
  }
  if (const void* ctrlZ = std::memchr(begin, CtrlZ, size)) {
    limit_ = static_cast<const unsigned char*>(ctrlZ);
    exhausted_ = true;
  }
}

void SourceStream::endInput() {
  exhausted_ = true;
  next_ = limit_;
}

bool SourceStream::refill() {
  if (exhausted_ || file_ == nullptr) {
    return false;
  }
  const std::size_t size = std::fread(buffer_, 1, BufferSize, file_);
  if (size == 0) {
    failed_ = std::ferror(file_) != 0;
    endInput();
    return false;
  }
  if (++chunksRead_ == 1) {
    firstChunkSize_ = size;
  }
  setWindow(buffer_, size);
  return next_ != limit_ || refill();
}

bool SourceStream::skipLine() {
  for (;;) {
    if (next_ == limit_ && !refill()) {
      atEnd_ = true;
      return false;
    }
    const auto remaining = static_cast<std::size_t>(limit_ - next_);
    if (const void* lineFeed = std::memchr(next_, '\n', remaining)) {
      next_ = static_cast<const unsigned char*>(lineFeed) + 1;
      return true;
    }
    next_ = limit_;
  }
}

void SourceStream::rewind() {
  atEnd_ = false;
  failed_ = false;
  exhausted_ = false;
  if (file_ == nullptr) {
    setWindow(memory_, memorySize_);
    exhausted_ = true;
    return;
  }
  if (chunksRead_ <= 1) {
    // The file's start is still in the buffer, or nothing was read yet: go on
    // from there without seeking. This also lets a pipe, which cannot seek,
    // be read twice.
    std::clearerr(file_);
    setWindow(buffer_, firstChunkSize_);
    return;
  }
  chunksRead_ = 0;
  next_ = limit_ = buffer_;
  if (std::fseek(file_, 0, SEEK_SET) != 0) {
    // Reading on from the middle would assemble part of the file as the whole.
    failed_ = true;
    endInput();
  }
}

}  // namespace rezaro
