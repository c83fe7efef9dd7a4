/*
 * Checks each entry of instructionGuide against the assembler: its example and its form, with any
 * iiii replaced by 0101, must assemble to the entry's opcode. The test also checks that the two
 * unassigned codes, 8 and 10, have no statement and do not survive a disassembly round trip.
 * assembledAlone assembles one CRLF-ended statement and keeps slot 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "embed/rezaro.h"

namespace rezaro::embed {
namespace {

// The one slot that `statement` fills, assembled alone.
Slot assembledAlone(const std::string& statement) {
  return assemble(statement + "\r\n", "GUIDE.ASM").slots[0];
}

std::string withDigits(std::string form) {
  const std::size_t field = form.find("iiii");
  // Only the first "iiii" is replaced, and a form without an immediate field passes unchanged.
  return field == std::string::npos ? form : form.replace(field, 4, "0101");
}

TEST(InstructionGuide, ExamplesAndFormsAssembleToTheirOpcode) {
  for (const InstructionGuide& guide : instructionGuide()) {
    SCOPED_TRACE(guide.form);
    if (guide.form.empty()) {
      continue;
    }
    const Slot example = assembledAlone(std::string(guide.example));
    EXPECT_EQ(example.code >> 4, guide.opcode);
    // Only the non-regular instructions draw a message, and it is a warning.
    ASSERT_EQ(example.diagnostics.size(), guide.regular ? 0U : 1U);
    const Slot form = assembledAlone(withDigits(guide.form));
    // For JMPB, opcode 13 with immediate 0101 gives 0xD5; without an immediate the low four bits
    // stay 0.
    EXPECT_EQ(form.code, guide.opcode << 4 | (guide.takesImmediate ? 0b0101 : 0));
    EXPECT_EQ(form.statement, guide.mnemonic + (guide.takesImmediate ? "0101" : ""));
  }
}

TEST(InstructionGuide, TheUnassignedCodesHaveNoStatement) {
  for (const unsigned opcode : {8U, 10U}) {
    const InstructionGuide guide = instructionGuide()[opcode];
    EXPECT_TRUE(guide.form.empty());
    EXPECT_TRUE(guide.example.empty());
    EXPECT_EQ(guide.encoding.substr(5), "iiii");
    Program program;
    program.codes[0] = static_cast<std::uint8_t>(opcode << 4);
    // A code whose high four bits are 8 or 10 has no statement to print, so disassembly cannot
    // give the program back.
    EXPECT_FALSE(disassemble(program).roundTrip);
  }
}

}  // namespace
}  // namespace rezaro::embed
