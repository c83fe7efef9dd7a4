#include "embed/assemble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/source_stream.h"

namespace rezaro {
namespace {

constexpr int Chunk = static_cast<int>(SourceStream::BufferSize);

std::string repeated(const std::string& piece, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    bytes += piece;
  }
  return bytes;
}

struct LineCase {
  const char* name;
  std::string source;
  std::vector<int> lines;  // of the first slots; the others have none (0)
  int extraStatementLine;
};

std::vector<LineCase> lineCases() {
  return {
      {"empty", "", {}, 0},
      {"blank and comment lines", "\n\n; a comment\n \t INA\n  \n;x\nOUTB ; out\n", {4, 7}, 0},
      {"directive line, then the first statement", ";@CLOCK=1\nINA\n", {2}, 0},
      {"CR LF and lone CRs", "INA\r\n\r\n\rOUTB\r\r\n", {1, 3}, 0},
      {"last line without a line feed", "INA\n\n  outb", {1, 3}, 0},
      {"line feeds across the buffer end",
       "INA\n" + repeated("\n", Chunk + 5) + "OUTB\n",
       {1, Chunk + 7},
       0},
      {"blank lines across the buffer end",
       "INA\n" + repeated("  \t \r\n", 30000) + "OUTB\n",
       {1, 30002},
       0},
      {"comment lines across the buffer end", repeated("; comment\n", 10000) + "INA\n", {10001}, 0},
      {"rejected statements keep their lines",
       "INA\n\x82\xA0\nABCDEFGHIJ\nXYZ\n\nOUTB\n",
       {1, 2, 3, 4, 6},
       0},
      {"sixteen statements, no seventeenth",
       repeated("INA\n\n", 16),
       {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31},
       0},
      {"seventeenth statement",
       repeated("INA\n", 16) + "\n\n MOVA0001\n",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       19},
      {"seventeenth statement rejected",
       repeated("INA\n", 16) + "\x82\xA0\n",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       17},
  };
}

TEST(Assemble, RecordsTheSourceLineOfEachSlot) {
  for (const LineCase& c : lineCases()) {
    const Assembly assembly = assemble(c.source, "prog.asm");
    for (std::size_t slot = 0; slot < assembly.listing.slots.size(); ++slot) {
      const int expected = slot < c.lines.size() ? c.lines[slot] : 0;
      EXPECT_EQ(assembly.listing.slots[slot].line, expected) << c.name << ", slot " << slot;
    }
    EXPECT_EQ(assembly.listing.extraStatementLine, c.extraStatementLine) << c.name;
  }
}

TEST(Assemble, RecordsEachSlotsCodeAndMessages) {
  const Assembly assembly = assemble("MOVA0001\nXYZ\nJNCB\nMOVAB0011\nMOVAB0021\n", "prog.asm");
  const struct {
    int code;
    bool error;
    bool warning;
  } expected[] = {{0x31, false, false}, {0, true, false}, {0xC0, false, true},
                  {0x13, false, true},  {0, true, true},  {0, false, false}};
  for (std::size_t slot = 0; slot < std::size(expected); ++slot) {
    const SlotRecord& record = assembly.listing.slots[slot];
    EXPECT_EQ(record.code, expected[slot].code) << slot;
    EXPECT_EQ(record.error, expected[slot].error) << slot;
    EXPECT_EQ(record.warning, expected[slot].warning) << slot;
  }
  EXPECT_EQ(assembly.status, 2);
  EXPECT_FALSE(assembly.image.has_value());
}

}  // namespace
}  // namespace rezaro
