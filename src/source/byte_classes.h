#pragma once

// One-byte tests on the source text. Each looks at the low eight bits of its
// argument as an unsigned value, so a plain char of any signedness works.
namespace rezaro {

constexpr int lowByte(int byte) { return byte & 0xFF; }

constexpr bool isLowerAscii(int byte) { return lowByte(byte) >= 'a' && lowByte(byte) <= 'z'; }

// Only 'a'..'z' change; full-width letters and bytes above 0x7F stay as they are.
constexpr int toUpperAscii(int byte) {
  return isLowerAscii(byte) ? lowByte(byte) - 0x20 : lowByte(byte);
}

constexpr bool isAlphaNumeric(int byte) {
  const int value = lowByte(byte);
  return (value >= '0' && value <= '9') || (value >= 'A' && value <= 'Z') || isLowerAscii(value);
}

// The first byte of a double-byte character in Shift_JIS (code page 932).
constexpr bool isShiftJisLeadByte(int byte) {
  const int value = lowByte(byte);
  return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

}  // namespace rezaro
