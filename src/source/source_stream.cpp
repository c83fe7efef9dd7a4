#include "source/source_stream.h"

#include <algorithm>

namespace rezaro {

namespace {

constexpr unsigned char CtrlZ = 0x1A;

}  // namespace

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

std::uint64_t SourceStream::columnAt(const unsigned char* position) const {
  const unsigned char* lineStart = position;
  while (lineStart != buffer_ && lineStart[-1] != '\n') {
    --lineStart;
  }
  const auto carriageReturns =
      static_cast<std::uint64_t>(std::count(lineStart, position, static_cast<unsigned char>('\r')));
  const auto bytes = static_cast<std::uint64_t>(position - lineStart);
  return (lineStart == buffer_ ? windowColumn_ : 0) + bytes - carriageReturns;
}

std::uint64_t SourceStream::columnOfLastByte() const {
  return next_ == nullptr || next_ == buffer_ ? windowColumn_ : columnAt(next_ - 1);
}

bool SourceStream::refill() {
  if (exhausted_) {
    return false;
  }
  // The line that the old bytes end in goes on in the new ones.
  const std::uint64_t columnAtEnd = limit_ == nullptr ? windowColumn_ : columnAt(limit_);
  const std::size_t size = source_.read(buffer_, BufferSize);
  // A short read means that the input ends behind these bytes: asking again
  // would make a terminal wait for a second end of input.
  const bool ended = size < BufferSize;
  if (ended) {
    failed_ = source_.failed();
  }
  if (size == 0) {
    endBuffered_ = chunksRead_ <= 1;
    endInput();
    return false;
  }
  windowColumn_ = columnAtEnd;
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
  windowColumn_ = 0;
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
  if (!source_.rewind()) {
    // Reading on from the middle would assemble part of the file as the whole.
    failed_ = true;
    endInput();
    return false;
  }
  return true;
}

}  // namespace rezaro
