#include "source/source_stream.h"

namespace rezaro {

namespace {

constexpr unsigned char CtrlZ = 0x1A;

}  // namespace

bool SourceStream::open(const char* name) {
  close();
  if (!host_.openSource(name)) {
    return false;
  }
  open_ = true;
  rewind();
  return true;
}

void SourceStream::close() {
  if (open_) {
    host_.closeSource();
    open_ = false;
  }
  next_ = limit_ = nullptr;
  chunksRead_ = firstChunkSize_ = 0;
  exhausted_ = endBuffered_ = atEnd_ = failed_ = false;
  lineFeeds_ = 0;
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
  if (exhausted_ || !open_) {
    return false;
  }
  const std::size_t size = host_.readSource(buffer_, BufferSize);
  // A short read means that the input ends behind these bytes: asking again
  // would make a terminal wait for a second end of input.
  const bool ended = size < BufferSize;
  if (ended) {
    failed_ = host_.sourceFailed();
  }
  if (size == 0) {
    endBuffered_ = chunksRead_ <= 1;
    endInput();
    return false;
  }
  if (++chunksRead_ == 1) {
    firstChunkSize_ = size;
  }
  endBuffered_ = ended && chunksRead_ == 1;
  setWindow(buffer_, size);
  exhausted_ = exhausted_ || ended;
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
      ++lineFeeds_;
      return true;
    }
    next_ = limit_;
  }
}

bool SourceStream::rewind() {
  atEnd_ = false;
  exhausted_ = false;
  lineFeeds_ = 0;
  if (chunksRead_ <= 1) {
    // The file's start is still in the buffer, or nothing was read yet: go on
    // from there without seeking. This also lets a pipe, which cannot seek,
    // be read twice. When the end was met in that buffer, it stays met, and a
    // failure met there stays remembered.
    failed_ = failed_ && endBuffered_;
    setWindow(buffer_, firstChunkSize_);
    exhausted_ = exhausted_ || endBuffered_;
    return true;
  }
  failed_ = false;
  chunksRead_ = 0;
  next_ = limit_ = buffer_;
  if (!host_.rewindSource()) {
    // Reading on from the middle would assemble part of the file as the whole.
    failed_ = true;
    endInput();
    return false;
  }
  return true;
}

}  // namespace rezaro
