#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rezaro {

// What a learner is told about one opcode (see instruction_help.def).
struct InstructionHelpEntry {
  std::string_view spelling;  // "MOV A, B"; empty for the two unassigned codes
  std::string_view example;   // a statement that assembles to this opcode
  std::string_view japanese;  // what one clock of it does, UTF-8
  std::string_view english;
};

// Indexed by opcode, like InstructionTable.
inline constexpr std::array<InstructionHelpEntry, 16> InstructionHelp{{
#define INSTRUCTION(opcode, spelling, example, japanese, english) \
  {spelling, example, japanese, english},
#include "encoding/instruction_help.def"
#undef INSTRUCTION
}};

// A statement of `spelling` with its immediate written behind: a comma only
// where a register operand stands before the digits ("MOV A, 0101", "JMP 0011").
inline std::string withImmediate(std::string_view spelling, std::string_view immediate) {
  std::string statement(spelling);
  statement += spelling.find(' ') == std::string_view::npos ? " " : ", ";
  return statement += immediate;
}

}  // namespace rezaro
