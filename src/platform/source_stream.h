#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace rezaro {

// The source file as the assembler reads it: bytes in binary, every CR dropped
// wherever it stands, the first Ctrl-Z ending the input, and a sticky
// end-of-input indication that only rewind() clears. A failed read ends the
// input the same way but is remembered, so that a truncated program is never
// taken for a whole one.
class SourceStream {
 public:
  static constexpr int EndOfInput = -1;

  SourceStream() = default;
  SourceStream(const SourceStream&) = delete;
  SourceStream& operator=(const SourceStream&) = delete;
  ~SourceStream() { close(); }

  // Opens a file for reading; false when it cannot be opened or is a folder.
  bool open(const char* name);
  // Reads from bytes held in memory (tests, fuzzing); they must outlive the stream.
  void openBytes(std::string_view bytes);
  void close();

  // The next byte, 0..255, or EndOfInput, which also sets the indication.
  int readByte() {
    for (;;) {
      if (next_ == limit_ && !refill()) {
        atEnd_ = true;
        return EndOfInput;
      }
      const unsigned char byte = *next_++;
      if (byte != '\r') {
        return byte;
      }
    }
  }

  // One flag per byte value.
  using ByteSet = std::array<bool, 256>;

  // Consumes the bytes that `skipped` holds, scanning the buffer directly, and
  // stops in front of the first other byte. At the end of the input it stops
  // without setting the indication: that is left to the read that meets it.
  void skipWhile(const ByteSet& skipped) {
    for (;;) {
      const unsigned char* byte = next_;
      while (byte != limit_ && skipped[*byte]) {
        ++byte;
      }
      next_ = byte;
      if (next_ != limit_ || !refill()) {
        return;
      }
    }
  }

  // Consumes bytes through the next line feed or to the end of the input;
  // true when a line feed ended it. Searches the buffer instead of reading
  // byte by byte: a CR never matters here.
  bool skipLine();

  [[nodiscard]] bool atEnd() const { return atEnd_; }
  [[nodiscard]] bool readFailed() const { return failed_; }
  void rewind();

 private:
  static constexpr std::size_t BufferSize = 64 * 1024;

  bool refill();
  void setWindow(const unsigned char* begin, std::size_t size);
  void endInput();

  std::FILE* file_ = nullptr;
  const unsigned char* memory_ = nullptr;
  std::size_t memorySize_ = 0;
  const unsigned char* next_ = nullptr;
  const unsigned char* limit_ = nullptr;
  std::size_t chunksRead_ = 0;
  std::size_t firstChunkSize_ = 0;
  bool exhausted_ = false;  // nothing more can come before a rewind
  bool atEnd_ = false;
  bool failed_ = false;
  unsigned char buffer_[BufferSize] = {};
};

}  // namespace rezaro
