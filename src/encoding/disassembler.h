#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/program_image.h"

namespace rezaro {

// The statement that assembles to `code`, as the examples write it
// ("ADD A, 0001", "MOV A, B", "JNC 0011"; "NOP" for 0x00); nothing for the
// opcodes 8 and 10, which no statement gives.
[[nodiscard]] std::optional<std::string> statementFor(std::uint8_t code);

struct Disassembly {
  std::string source;  // lines ended by LF
  // Slots whose byte no statement gives (opcodes 8 and 10): the source holds
  // a NOP for each, so it assembles to this image only when there is none.
  std::vector<int> unwritableSlots;
};

// A source that rezaro assembles back to `image`: the directive first when a
// setting is not the default, then one statement a line, trailing NOPs left
// out. A statement that draws a warning says which in its comment.
[[nodiscard]] Disassembly disassemble(const ProgramImage& image);

}  // namespace rezaro
