#include "encoding/disassembler.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "encoding/instruction_table.h"

namespace rezaro {

namespace {

// Each opcode's mnemonic with its register operands spelt apart; the reader
// joins the letters again ("MOV A, B" reads as MOVAB). Empty where the
// instruction table has no mnemonic.
constexpr std::array<std::string_view, 16> Spellings = {
    "ADD A", "MOV A, B", "IN A", "MOV A", "MOV B, A", "ADD B", "IN B", "MOV B",
    "",      "OUT B",    "",     "OUT",   "JNC B",    "JMP B", "JNC",  "JMP",
};

// Statements are padded to this width before their comments.
constexpr std::size_t CommentColumn = 16;

std::string binaryDigits(unsigned immediate) {
  std::string digits;
  for (int bit = 3; bit >= 0; --bit) {
    digits += (immediate >> bit & 1U) != 0 ? '1' : '0';
  }
  return digits;
}

// The warning rezaro gives for the statement of `code`, if any.
std::string_view warningFor(std::uint8_t code) {
  const InstructionEntry& entry = InstructionTable[code >> 4];
  if (!entry.regular) {
    return "non-regular operand";
  }
  if (!entry.takesImmediate && (code & 0xF) != 0) {
    return "non-regular immediate";
  }
  return {};
}

// The directive line that selects `settings`, within the 14 bytes that the
// scan reads behind the '@'; empty for the defaults.
std::string directiveFor(const DirectiveSettings& settings) {
  std::string directive;
  if (settings.clockSelection == ClockSelection::Clock1) {
    directive = "CLOCK=1";
  } else if (settings.clockSelection == ClockSelection::Clock10) {
    directive = "CLOCK=10";
  }
  if (!settings.beepEnabled) {
    // "CLOCK=10 BEEP=0" would put the last 0 beyond the 14 bytes.
    if (settings.clockSelection == ClockSelection::Clock1) {
      directive += ' ';
    }
    directive += "BEEP=0";
  }
  return directive.empty() ? directive : ";@" + directive + "\n";
}

std::string lineWithComment(std::string statement, std::string_view comment) {
  if (!comment.empty()) {
    statement.resize(std::max(statement.size() + 1, CommentColumn), ' ');
    statement += "; ";
    statement += comment;
  }
  return statement + "\n";
}

std::string unwritableLine(std::uint8_t code, int slot) {
  const std::string byte = {"0123456789abcdef"[code >> 4], "0123456789abcdef"[code & 0xF]};
  return lineWithComment("NOP", "slot " + std::to_string(slot) + " holds " + byte +
                                    ", which no statement gives: it cannot be written in source");
}

}  // namespace

std::optional<std::string> statementFor(std::uint8_t code) {
  const std::string_view spelling = Spellings[code >> 4];
  const unsigned immediate = code & 0xFU;
  if (spelling.empty()) {
    return std::nullopt;
  }
  if (code == 0) {
    return "NOP";
  }
  std::string statement(spelling);
  if (InstructionTable[code >> 4].takesImmediate || immediate != 0) {
    // A comma only where a register operand stands before the digits.
    statement += spelling.find(' ') == std::string_view::npos ? " " : ", ";
    statement += binaryDigits(immediate);
  }
  return statement;
}

Disassembly disassemble(const ProgramImage& image) {
  std::size_t used = image.codes.size();
  while (used > 0 && image.codes[used - 1] == 0) {
    --used;
  }
  Disassembly disassembly{directiveFor(image.settings), {}};
  for (std::size_t slot = 0; slot < used; ++slot) {
    const std::uint8_t code = image.codes[slot];
    if (const std::optional<std::string> statement = statementFor(code)) {
      disassembly.source += lineWithComment(*statement, warningFor(code));
    } else {
      disassembly.source += unwritableLine(code, static_cast<int>(slot));
      disassembly.unwritableSlots.push_back(static_cast<int>(slot));
    }
  }
  return disassembly;
}

}  // namespace rezaro
