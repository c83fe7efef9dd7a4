#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "source/byte_source.h"

namespace rezaro {

// The source file as the assembler reads it: bytes in binary, every CR dropped
// wherever it stands, the first Ctrl-Z ending the input, and a sticky
// end-of-input indication that only rewind() clears. A failed read ends the
// input the same way but is remembered, so that a truncated program is never
// taken for a whole one. The chunks come from a byte source; the stream never
// knows where they come from.
class SourceStream {
 public:
  static constexpr int EndOfInput = -1;
  // Big enough that the reads cost little beside the scan; at 64 KiB a large
  // source's run measured 128 KiB more peak memory than a small one's here,
  // at 48 KiB none.
  static constexpr std::size_t BufferSize = std::size_t{48} * 1024;

  // cppcheck-suppress uninitMemberVar ; the buffer is left uncleared on purpose
  explicit SourceStream(ByteSource& source) : source_(source) {}
  SourceStream(const SourceStream&) = delete;
  SourceStream& operator=(const SourceStream&) = delete;
  ~SourceStream() = default;

  // The next byte, 0..255, or EndOfInput, which also sets the indication.
  [[nodiscard]] int readByte() {
    for (;;) {
      if (next_ == limit_ && !refill()) {
        atEnd_ = true;
        return EndOfInput;
      }
      const unsigned char byte = *next_++;
      if (byte == '\n') {
        ++lineFeeds_;
      }
      if (byte != '\r') {
        return byte;
      }
    }
  }

  // A set of byte values. Blanks, line feeds and CR are all bytes up to the
  // space, so when a set holds every one of those, skipWhile() can test eight
  // bytes at a time.
  class ByteSet {
   public:
    constexpr explicit ByteSet(const std::array<bool, 256>& flags) : flags_(flags) {
      for (std::size_t byte = 0; byte <= ' '; ++byte) {
        holdsUpToSpace_ = holdsUpToSpace_ && flags[byte];
      }
    }
    [[nodiscard]] constexpr bool holds(unsigned char byte) const { return flags_[byte]; }
    [[nodiscard]] constexpr bool holdsUpToSpace() const { return holdsUpToSpace_; }

   private:
    std::array<bool, 256> flags_;
    bool holdsUpToSpace_ = true;
  };

  // Consumes the bytes that `skipped` holds, scanning the buffer directly, and
  // stops in front of the first other byte. At the end of the input it stops
  // without setting the indication: that is left to the read that meets it.
  void skipWhile(const ByteSet& skipped) {
    for (;;) {
      const unsigned char* byte = next_;
      if (skipped.holdsUpToSpace()) {
        byte = skipBytesUpToSpace(byte);
      }
      while (byte != limit_ && skipped.holds(*byte)) {
        lineFeeds_ += *byte == '\n' ? 1U : 0U;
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
  // The 1-based number of the line that the next byte stands on. 64 bits: a
  // source may hold more line feeds than a 32-bit count can take.
  [[nodiscard]] std::uint64_t lineNumber() const { return lineFeeds_ + 1; }
  // The 0-based column of the byte that readByte() returned last: the bytes
  // in front of it on its line, every CR left out as it is from the input.
  [[nodiscard]] std::uint64_t columnOfLastByte() const;
  // Back to the first byte; false when the source cannot go back there (a
  // pipe read past the stream's buffer), and the input then ends at once.
  bool rewind();

 private:
  // Passes groups of eight buffered bytes, from `byte` on, while each holds
  // only bytes up to the space; returns where the first other group, or the
  // last few bytes that make no group, begin.
  // Counts the line feeds that it passes.
  [[nodiscard]] const unsigned char* skipBytesUpToSpace(const unsigned char* byte) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highBits = ones * 0x80;
    constexpr std::uint64_t lowBits = ones * 0x7F;
    while (limit_ - byte >= 8) {
      std::uint64_t group = 0;
      std::memcpy(&group, byte, sizeof group);
      // A byte from 0x21 up gets its high bit set by the sum, one from 0x80
      // up has it already; below 0x80 no sum carries into the next byte.
      if (((group | (group + ones * (0x80 - 0x21))) & highBits) != 0) {
        break;
      }
      // One in each byte that is a line feed (zero after the xor); the
      // multiplication sums the eight bytes into the top one, and needs no
      // popcount instruction, which the baseline x86-64 lacks.
      const std::uint64_t other = group ^ (ones * '\n');
      const std::uint64_t lineFeeds = ~(((other & lowBits) + lowBits) | other | lowBits) >> 7;
      lineFeeds_ += (lineFeeds * ones) >> 56;
      byte += 8;
    }
    return byte;
  }

  [[nodiscard]] bool refill();
  // The column of the byte at `position`, within the buffered window.
  [[nodiscard]] std::uint64_t columnAt(const unsigned char* position) const;
  void setWindow(const unsigned char* begin, std::size_t size);
  void endInput();

  ByteSource& source_;
  const unsigned char* next_ = nullptr;
  const unsigned char* limit_ = nullptr;
  std::size_t chunksRead_ = 0;
  std::size_t firstChunkSize_ = 0;
  bool exhausted_ = false;    // nothing more can come before a rewind
  bool endBuffered_ = false;  // the whole input, up to its end, is in the buffer
  std::uint64_t lineFeeds_ = 0;
  std::uint64_t windowColumn_ = 0;  // the column of the buffer's first byte
  bool atEnd_ = false;
  bool failed_ = false;
  // Left uncleared: only bytes that a read put here are delivered, and a
  // small source then never touches most of these pages.
  unsigned char buffer_[BufferSize];
};

}  // namespace rezaro
