#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rezaro {

// The most clocks that one run may ask for, and the latest clock that a
// change of the switches or a check may name.
inline constexpr std::uint64_t MaxClocks = 1'000'000'000'000;

// A number in decimal digits only, no greater than `limit`: nothing for an
// empty text, any other byte or a greater number, however many digits.
[[nodiscard]] constexpr std::optional<std::uint64_t> decimalNumber(std::string_view digits,
                                                                   std::uint64_t limit) {
  if (digits.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    if (value > limit) {
      return std::nullopt;
    }
  }
  return value;
}

// A clock, or a count of clocks, in decimal digits from `least` to MaxClocks.
[[nodiscard]] constexpr std::optional<std::uint64_t> clockNumber(std::string_view digits,
                                                                 std::uint64_t least) {
  const std::optional<std::uint64_t> value = decimalNumber(digits, MaxClocks);
  if (!value || *value < least) {
    return std::nullopt;
  }
  return value;
}

}  // namespace rezaro
