#pragma once

#include <array>

namespace rezaro {

struct InstructionEntry {
  char mnemonic[8];     // empty in the two unassigned rows
  bool takesImmediate;  // four binary digits must follow
  bool regular;         // false: using it draws a warning
};

// The processor's sixteen opcodes, indexed by opcode.
inline constexpr std::array<InstructionEntry, 16> InstructionTable{{
    {"ADDA", true, true},
    {"MOVAB", false, true},
    {"INA", false, true},
    {"MOVA", true, true},
    {"MOVBA", false, true},
    {"ADDB", true, true},
    {"INB", false, true},
    {"MOVB", true, true},
    {"", false, false},
    {"OUTB", false, true},
    {"", false, false},
    {"OUT", true, true},
    {"JNCB", false, false},
    {"JMPB", false, false},
    {"JNC", true, true},
    {"JMP", true, true},
}};

}  // namespace rezaro
