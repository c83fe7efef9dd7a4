#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace rezaro {

// Where the assembler's bytes come from, a chunk at a time, so that a source
// of any size is read in the same small buffer.
class ByteSource {
 public:
  // Fills as much of `buffer` as the input allows: fewer than `room` bytes
  // means that the input has ended there, or failed.
  [[nodiscard]] virtual std::size_t read(unsigned char* buffer, std::size_t room) = 0;
  // Whether the input ended in a failure rather than at its end.
  [[nodiscard]] virtual bool failed() const = 0;
  // Back to the first byte; false when the input cannot go back.
  [[nodiscard]] virtual bool rewind() = 0;

 protected:
  ByteSource() = default;
  ~ByteSource() = default;
  ByteSource(const ByteSource&) = default;
  ByteSource& operator=(const ByteSource&) = default;
};

// Bytes already in memory, which the caller keeps alive.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}

  std::size_t read(unsigned char* buffer, std::size_t room) override {
    const std::size_t size = std::min(room, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, size);
    position_ += size;
    return size;
  }
  [[nodiscard]] bool failed() const override { return false; }
  bool rewind() override {
    position_ = 0;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

}  // namespace rezaro
