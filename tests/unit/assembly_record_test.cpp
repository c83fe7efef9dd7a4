// The assembler's record: each diagnostic with its slot and the columns of
// its subject, and a listing printed from the record as it is printed while
// the assembly runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/assembly.h"
#include "diagnostics/console.h"
#include "listing/listing_printer.h"
#include "source/source_stream.h"
#include "support/captured_console.h"

namespace rezaro {
namespace {

// The source stream's buffer size. The chunk cases place a statement so that its bytes straddle or
// follow this boundary, where column counting has to carry over from one buffer to the next.
constexpr std::uint64_t Chunk = SourceStream::BufferSize;

// Builds one "INA" line per slot, four bytes each, so the program fills every slot. The tests
// either append a line to make an extra statement or drop the first four bytes to make room for
// another.
std::string sixteenStatements() {
  std::string source;
  for (int slot = 0; slot < SlotCount; ++slot) {
    source += "INA\n";
  }
  return source;
}

// `gap` blanks, one of them a CR, which no column counts.
std::string blanksWithCarriageReturn(std::uint64_t gap) {
  // `gap` must be at least 11, since index 10 is overwritten. The CR shifts every later column
  // down by one.
  std::string blanks(gap, ' ');
  blanks[10] = '\r';
  return blanks;
}

// One source and the diagnostics it must yield, in order. Each expected diagnostic gives the
// message, its severity, the slot, and the line with a start column and an end column one past the
// subject. Columns count from 0, so "  XYZ" gives 2 to 5.
struct RecordCase {
  const char* name;
  std::string source;
  std::vector<Diagnostic> diagnostics;
};

constexpr Severity Error = Severity::Error;
constexpr Severity Warning = Severity::Warning;

// A tab counts as one column, as "\tJMP" starting at 1 shows, and a double-byte character counts
// as one too. In the first chunk case, XYZ begins at byte Chunk - 2 but at column Chunk - 3
// because of the CR. Its last byte sits at Chunk, in the second buffer. A line's columns restart
// at 0 even when it begins in a later buffer.
std::vector<RecordCase> recordCases() {
  return {
      {"an undefined bare mnemonic",
       "  XYZ\n",
       {{MessageId::undefinedMnemonic, Error, 0, {1, 2, 5}}}},
      {"the mnemonic in front of an immediate, across a blank",
       "\nINA\nMOV X 0001\n",
       {{MessageId::undefinedMnemonic, Error, 1, {3, 0, 5}}}},
      {"a mnemonic that needs an immediate",
       "\tJMP ; go\n",
       {{MessageId::immediateRequired, Error, 0, {1, 1, 4}}}},
      {"an immediate behind NOP",
       "NOP 0000",
       {{MessageId::nopTakesNoImmediate, Error, 0, {1, 4, 8}}}},
      {"digits other than 0 and 1, CRs not counted",
       "M\rOVA 0\r021\r\n",
       {{MessageId::immediateNotFourBinaryDigits, Error, 0, {1, 5, 9}}}},
      {"a non-regular operand", "JNC B\n", {{MessageId::nonRegularOperand, Warning, 0, {1, 4, 5}}}},
      {"a warning and an error on one immediate",
       "MOVAB 0021\n",
       {{MessageId::nonRegularImmediate, Warning, 0, {1, 6, 10}},
        {MessageId::immediateNotFourBinaryDigits, Error, 0, {1, 6, 10}}}},
      {"a double-byte character inside a statement",
       "MO\x82\xa0VA\n",
       {{MessageId::doubleByteCharacter, Error, 0, {1, 0, 3}}}},
      {"a double-byte character first",
       "  \x82\xa0\n",
       {{MessageId::doubleByteCharacter, Error, 0, {1, 2, 3}}}},
      {"a tenth letter", "ABCDE FGHIJ\n", {{MessageId::invalidInstruction, Error, 0, {1, 0, 11}}}},
      {"a seventeenth statement",
       sixteenStatements() + "  OUT B\n",
       {{MessageId::extraStatement, Error, SlotCount, {17, 2, 7}}}},
      {"a statement across the end of the first chunk",
       blanksWithCarriageReturn(Chunk - 2) + "XYZ\n",
       {{MessageId::undefinedMnemonic, Error, 0, {1, Chunk - 3, Chunk}}}},
      {"a statement wholly in the second chunk of its line",
       blanksWithCarriageReturn(Chunk + 5) + "XYZ\n",
       {{MessageId::undefinedMnemonic, Error, 0, {1, Chunk + 4, Chunk + 7}}}},
      {"a line that starts in the second chunk",
       std::string(Chunk - 1, ' ') + "\n\n  XYZ",
       {{MessageId::undefinedMnemonic, Error, 0, {3, 2, 5}}}},
  };
}

// Besides matching diagnostics exactly, every case must report that the whole source was read, so
// no case stops early at its error.
TEST(AssemblyRecord, EachDiagnosticNamesItsSlotAndTheColumnsOfItsSubject) {
  for (const RecordCase& c : recordCases()) {
    const Assembly assembly = assemble(c.source);
    EXPECT_EQ(assembly.diagnostics, c.diagnostics) << c.name;
    EXPECT_EQ(assembly.read, SourceRead::Whole) << c.name;
  }
}

// The ";@" line sets the clock and beep settings. The stored statement drops blanks and keeps its
// line, 2. The source is MOVA plus SlotCount - 1 INA lines, so OUTB is left over as the extra
// statement and is the one error.
TEST(AssemblyRecord, KeepsSlotsSettingsAndTheExtraStatement) {
  const Assembly assembly =
      assemble(";@CLOCK=10BEEP=0\nMOVA 0011\n" + sixteenStatements().substr(4) + "OUTB\n");
  EXPECT_EQ(assembly.settings.clockSelection, ClockSelection::Clock10);
  EXPECT_FALSE(assembly.settings.beepEnabled);
  EXPECT_EQ(assembly.slots[0].code, 0x33);
  EXPECT_EQ(assembly.slots[0].statement.view(), "MOVA0011");
  EXPECT_EQ(assembly.slots[0].statement.line, 2U);
  EXPECT_EQ(assembly.image().codes[15], 0x20);
  ASSERT_TRUE(assembly.extraStatement.has_value());
  EXPECT_EQ(assembly.extraStatement->view(), "OUTB");
  EXPECT_EQ(assembly.counts.errorCount, 1);
}

// A console that names source lines and colours, as a UTF-8 terminal's does.
std::string printed(const Assembly& assembly, bool replayed, const std::string& source) {
  testing::CapturedConsole output;
  Console console(output, {true, true, false, true, true});
  ListingPrinter printer(console, "prog.asm");
  // With `replayed`, the listing comes from the stored record. Otherwise the source is assembled
  // again with the printer attached and the result is dropped, since only the output matters.
  if (replayed) {
    replayAssembly(assembly, printer);
  } else {
    MemoryByteSource bytes(source);
    static_cast<void>(assemble(bytes, &printer));
  }
  // Flushes before taking the text, so nothing still buffered is lost.
  console.flush();
  return output.take();
}

TEST(AssemblyRecord, ReplayPrintsTheListingThatTheRunPrinted) {
  for (const RecordCase& c : recordCases()) {
    const Assembly assembly = assemble(c.source);
    const std::string whileRunning = printed(assembly, false, c.source);
    // Every case has a diagnostic, so the run's listing must name the file. This keeps the
    // equality below from passing on two empty outputs.
    EXPECT_NE(whileRunning.find("prog.asm:"), std::string::npos) << c.name;
    EXPECT_EQ(printed(assembly, true, c.source), whileRunning) << c.name;
  }
}

}  // namespace
}  // namespace rezaro
