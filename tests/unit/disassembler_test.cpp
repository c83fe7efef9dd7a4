/*
 * Tests the disassembler. statementFor spells a single code byte as a statement, and disassemble
 * turns a ProgramImage of codes and directive settings into source text. Round trips feed that
 * text to testing::assembled and compare the result with testing::imageFileBytes of the image. One
 * test covers every byte value between fixed neighbours; another takes random images through
 * readImage first, in both line-end styles.
 */
#include "encoding/disassembler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>

#include "image/image_reader.h"
#include "support/program_images.h"

namespace rezaro {
namespace {

TEST(StatementFor, SpellsOperandsAsTheExamplesDo) {
  // The high four bits choose the statement and the low four the immediate, so 0x13 is "MOV A, B,
  // 0011". A nonzero immediate is written after a register operand.
  const std::pair<std::uint8_t, const char*> cases[] = {
      {0x00, "NOP"},         {0x01, "ADD A, 0001"}, {0x10, "MOV A, B"},    {0x13, "MOV A, B, 0011"},
      {0x20, "IN A"},        {0x2F, "IN A, 1111"},  {0x30, "MOV A, 0000"}, {0x40, "MOV B, A"},
      {0x5A, "ADD B, 1010"}, {0x60, "IN B"},        {0x7C, "MOV B, 1100"}, {0x90, "OUT B"},
      {0x94, "OUT B, 0100"}, {0xB3, "OUT 0011"},    {0xC0, "JNC B"},       {0xC5, "JNC B, 0101"},
      {0xD0, "JMP B"},       {0xE3, "JNC 0011"},    {0xF0, "JMP 0000"},
  };
  for (const auto& [code, statement] : cases) {
    EXPECT_EQ(statementFor(code), statement);
  }
  // Codes with high nibble 8 or 10 have no statement.
  EXPECT_EQ(statementFor(0x85), std::nullopt);
  EXPECT_EQ(statementFor(0xA0), std::nullopt);
}

TEST(Disassemble, WritesTheDirectiveOnlyForSettingsThatDifferFromTheDefaults) {
  // A directive line appears only when a setting differs from None and beep on. CLOCK=10 is
  // followed by BEEP=0 with no space and CLOCK=1 with one space, the forms the directive reader
  // accepts.
  const std::pair<DirectiveSettings, const char*> cases[] = {
      {{ClockSelection::None, true}, "OUT B\n"},
      {{ClockSelection::Clock1, true}, ";@CLOCK=1\nOUT B\n"},
      {{ClockSelection::Clock10, true}, ";@CLOCK=10\nOUT B\n"},
      {{ClockSelection::None, false}, ";@BEEP=0\nOUT B\n"},
      {{ClockSelection::Clock1, false}, ";@CLOCK=1 BEEP=0\nOUT B\n"},
      {{ClockSelection::Clock10, false}, ";@CLOCK=10BEEP=0\nOUT B\n"},
  };
  for (const auto& [settings, source] : cases) {
    EXPECT_EQ(disassemble({{0x90}, settings}).source, source);
  }
}

TEST(Disassemble, LeavesOutTrailingNopsAndCommentsWarningsAndUnwritableSlots) {
  // 0x85 and 0xA0 cannot be written in source, so each becomes NOP with a comment naming its slot
  // and its byte in lowercase hex. All comments start at one column.
  const Disassembly disassembly = disassemble({{0x70, 0x00, 0x13, 0x85, 0xC0, 0x00, 0xA0}, {}});
  EXPECT_EQ(disassembly.source,
            "MOV B, 0000\n"
            "NOP\n"
            "MOV A, B, 0011  ; non-regular immediate\n"
            "NOP             ; slot 3 holds 85, which no statement gives: it cannot be written "
            "in source\n"
            "JNC B           ; non-regular operand\n"
            "NOP\n"
            "NOP             ; slot 6 holds a0, which no statement gives: it cannot be written "
            "in source\n");
  EXPECT_EQ(disassembly.unwritableSlots, (std::vector<int>{3, 6}));
  // An empty image gives no directive and no statements, so the source is empty.
  EXPECT_EQ(disassemble({}).source, "");
}

TEST(Disassemble, EveryByteAssemblesBackBesideItsNeighbours) {
  for (int value = 0; value < 256; ++value) {
    const auto code = static_cast<std::uint8_t>(value);
    // The code under test sits between 0x31 and 0xB5. value % 3 and value % 2 walk the three clock
    // selections and both beep settings across the loop.
    ProgramImage image{{0x31, code, 0xB5},
                       {static_cast<ClockSelection>(value % 3), value % 2 == 0}};
    const Disassembly disassembly = disassemble(image);
    const testing::AssembledSource back = testing::assembled(disassembly.source);
    SCOPED_TRACE(disassembly.source);
    ASSERT_TRUE(back.image.has_value());
    const int opcode = value >> 4;
    // Opcodes 8 and 10 come back as NOP, so the expected image gets 0 in slot 1 before the
    // comparison.
    if (opcode == 8 || opcode == 10) {
      EXPECT_EQ(disassembly.unwritableSlots, std::vector<int>{1});
      image.codes[1] = 0;
    } else {
      EXPECT_TRUE(disassembly.unwritableSlots.empty());
    }
    EXPECT_EQ(*back.image, testing::imageFileBytes(image));
    // Only slot 1 may draw a warning, and only when testing::drawsWarning says its code does.
    EXPECT_EQ(back.warned, (std::array<bool, 16>{false, testing::drawsWarning(code)}));
  }
}

TEST(Disassemble, RandomImagesReadDisassembleAndAssembleToTheSameBytes) {
  // A fixed seed makes every run draw the same 300 images.
  std::mt19937 random(2026);
  for (int trial = 0; trial < 300; ++trial) {
    ProgramImage image{{}, {static_cast<ClockSelection>(random() % 3), random() % 2 == 0}};
    for (std::uint8_t& code : image.codes) {
      // Codes with high nibble 8 or 10 are drawn again, since they cannot survive a round trip.
      do {
        code = static_cast<std::uint8_t>(random() % 256);
      } while (code >> 4 == 8 || code >> 4 == 10);
    }
    // Trailing NOPs now and then.
    for (std::size_t slot = 16 - random() % 4; slot < 16; ++slot) {
      image.codes[slot] = 0;
    }
    // Even trials use CRLF and odd ones LF, so readImage must accept both. The comparison uses
    // imageFileBytes with its default line ends.
    const std::string file = testing::imageFileBytes(image, trial % 2 == 0 ? "\r\n" : "\n");
    const auto read = readImage(file);
    ASSERT_TRUE(std::holds_alternative<ProgramImage>(read));
    const std::string source = disassemble(std::get<ProgramImage>(read)).source;
    EXPECT_EQ(testing::assembled(source).image, testing::imageFileBytes(image)) << source;
  }
}

}  // namespace
}  // namespace rezaro
