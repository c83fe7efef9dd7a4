#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "embed/rezaro.h"
#include "image/program_image.h"
#include "source/directive_line.h"

namespace rezaro::testing {

// What rezaro makes of a source, as far as the tests of the processor, the
// image reader and the disassembler look at it.
struct AssembledSource {
  std::optional<std::string> image;  // the image file's bytes, when one was written
  std::array<bool, 16> warned{};     // the slots whose statement drew a warning
};

// The one place where those tests run the assembler.
inline AssembledSource assembled(std::string_view source) {
  const embed::Assembly assembly = embed::assemble(source, "program.asm");
  AssembledSource result{assembly.image, {}};
  for (std::size_t slot = 0; slot < result.warned.size(); ++slot) {
    const std::vector<embed::Diagnostic>& drawn = assembly.slots[slot].diagnostics;
    result.warned[slot] = std::any_of(drawn.begin(), drawn.end(), embed::isWarning);
  }
  return result;
}

// The bytes of the image file of `image`, spelt out here apart from the
// assembler's writer: a bit line per bit, least significant first, the three
// clock lines and the beep line, each ended by `lineEnd`.
inline std::string imageFileBytes(const ProgramImage& image, std::string_view lineEnd = "\r\n") {
  std::string bytes;
  const auto addLine = [&](std::string_view text) {
    bytes += text;
    bytes += lineEnd;
  };
  for (const std::uint8_t code : image.codes) {
    for (int bit = 0; bit < 8; ++bit) {
      addLine((code >> bit & 1) != 0 ? "1" : "0");
    }
  }
  const ClockSelection clock = image.settings.clockSelection;
  addLine(clock == ClockSelection::Clock1 ? "#TRUE#" : "#FALSE#");
  addLine(clock == ClockSelection::Clock10 ? "#TRUE#" : "#FALSE#");
  addLine(clock == ClockSelection::None ? "#TRUE#" : "#FALSE#");
  addLine(image.settings.beepEnabled ? "1" : "0");
  return bytes;
}

// Whether rezaro warns about the statement that gives `code`: a register
// operand where none is regular (JNC B, JMP B), or digits behind an
// instruction that takes none.
inline bool drawsWarning(std::uint8_t code) {
  const int opcode = code >> 4;
  const bool takesNoDigits =
      opcode == 1 || opcode == 2 || opcode == 4 || opcode == 6 || opcode == 9;
  return opcode == 12 || opcode == 13 || (takesNoDigits && (code & 0xF) != 0);
}

}  // namespace rezaro::testing
