#include "encoding/disassembler.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "encoding/instruction_help.h"
#include "encoding/instruction_table.h"

namespace rezaro {

namespace {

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
  // The register operands are spelt apart; the reader joins the letters again
  // ("MOV A, B" reads as MOVAB).
  const std::string_view spelling = InstructionHelp[code >> 4].spelling;
  const unsigned immediate = code & 0xFU;
  if (spelling.empty()) {
    return std::nullopt;
  }
  if (code == 0) {
    return "NOP";
  }
  if (InstructionTable[code >> 4].takesImmediate || immediate != 0) {
    return withImmediate(spelling, binaryDigits(immediate));
  }
  return std::string(spelling);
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
