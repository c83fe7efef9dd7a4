/*
 * Builds sixteen instruction guide entries, one per opcode, from the instruction table and the
 * help texts. Each entry gets its bit encoding and its written form.
 */
#include "embed/rezaro.h"
#include "encoding/instruction_help.h"
#include "encoding/instruction_table.h"

namespace rezaro::embed {

namespace {

// "0011 iiii": the opcode's four bits, then the immediate's, which are 0000
// where no immediate is written.
std::string encodingOf(unsigned opcode, bool immediate) {
  std::string bits;
  for (int bit = 3; bit >= 0; --bit) {
    // Bits go from the highest down: opcode 3 gives "0011", or "0011 iiii" with an immediate.
    bits += (opcode >> bit & 1U) != 0 ? '1' : '0';
  }
  return bits + (immediate ? " iiii" : " 0000");
}

InstructionGuide guideOf(unsigned opcode) {
  const InstructionEntry& entry = InstructionTable[opcode];
  const InstructionHelpEntry& help = InstructionHelp[opcode];
  // An opcode with an empty spelling counts as unassigned and shows iiii, as one taking an
  // immediate does.
  const bool assigned = !help.spelling.empty();
  InstructionGuide guide;
  guide.opcode = static_cast<std::uint8_t>(opcode);
  guide.encoding = encodingOf(opcode, entry.takesImmediate || !assigned);
  // A form with an immediate gets iiii through withImmediate; other forms use the spelling as it
  // is.
  guide.form =
      entry.takesImmediate ? withImmediate(help.spelling, "iiii") : std::string(help.spelling);
  guide.mnemonic = entry.mnemonic;
  guide.example = help.example;
  guide.takesImmediate = entry.takesImmediate;
  guide.regular = entry.regular;
  guide.japanese = help.japanese;
  guide.english = help.english;
  return guide;
}

}  // namespace

std::array<InstructionGuide, 16> instructionGuide() {
  std::array<InstructionGuide, 16> guide;
  for (unsigned opcode = 0; opcode < guide.size(); ++opcode) {
    guide[opcode] = guideOf(opcode);
  }
  return guide;
}

}  // namespace rezaro::embed
