#pragma once

#include <array>
#include <cstdint>

namespace rezaro {

struct InstructionEntry {
  char mnemonic[8];             // empty in the two unassigned rows
  std::int32_t takesImmediate;  // 1: four binary digits must follow
  std::int32_t regular;         // 0: using it draws a warning
};

// The processor's sixteen opcodes, indexed by opcode.
inline constexpr std::array<InstructionEntry, 16> InstructionTable{{
    {"ADDA", 1, 1},
    {"MOVAB", 0, 1},
    {"INA", 0, 1},
    {"MOVA", 1, 1},
    {"MOVBA", 0, 1},
    {"ADDB", 1, 1},
    {"INB", 0, 1},
    {"MOVB", 1, 1},
    {"", 0, 0},
    {"OUTB", 0, 1},
    {"", 0, 0},
    {"OUT", 1, 1},
    {"JNCB", 0, 0},
    {"JMPB", 0, 0},
    {"JNC", 1, 1},
    {"JMP", 1, 1},
}};

}  // namespace rezaro
