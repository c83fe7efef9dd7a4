#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Texts that unit and end-to-end tests expect, written once.
namespace rezaro::testing {

// `piece`, `count` times over.
inline std::string repeated(std::string_view piece, std::size_t count) {
  std::string bytes;
  bytes.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) {
    bytes += piece;
  }
  return bytes;
}

// The listing entries of slots `first` to 15 behind the end of the source.
inline std::string nopEntries(int first) {
  std::string entries;
  for (int slot = first; slot < 16; ++slot) {
    entries += (slot < 10 ? "\n " : "\n") + std::to_string(slot) + "行目... 00（NOP）";
  }
  return entries;
}

// The listing of a source without statements.
inline std::string nopListing(const std::string& src) {
  return "アセンブル中 " + src + nopEntries(0);
}

// An image file from hand-worked bit rows (one string of eight bits, least
// significant first, per slot) and its last four lines.
inline std::string imageFile(const std::vector<std::string>& slotBits, const std::string& tail) {
  std::string image;
  for (const std::string& bits : slotBits) {
    for (const char bit : bits) {
      image += std::string(1, bit) + "\r\n";
    }
  }
  return image + tail;
}

inline const std::string DefaultTail = "#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n1\r\n";
inline const std::vector<std::string> AllZero(16, "00000000");

}  // namespace rezaro::testing
