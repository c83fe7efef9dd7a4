// The embedding API: each slot's code, statement, source line and diagnostics,
// the directive's settings and why a run failed, as data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "embed/rezaro.h"
#include "platform/memory_host.h"
#include "source/source_stream.h"
#include "support/console_texts.h"
#include "support/expected_texts.h"
#include "support/shift_jis.h"

namespace rezaro::embed {
namespace {

using testing::repeated;

// The source stream's buffer size, used so that line cases can put line feeds and blank lines
// across a buffer end.
constexpr std::size_t Chunk = SourceStream::BufferSize;

// A source, with the line expected for each of its first slots and for a statement behind slot 15.
struct LineCase {
  const char* name;
  std::string source;
  std::vector<std::uint64_t> lines;  // of the first slots; the others have none (0)
  std::uint64_t extraStatementLine;  // 0: none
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

// Rejected statements take slots and keep their lines too; a seventeenth statement's line goes to
// extraStatement instead.
TEST(Assemble, GivesTheSourceLineOfEachSlot) {
  for (const LineCase& c : lineCases()) {
    const Assembly assembly = assemble(c.source, "prog.asm");
    // Every slot is checked, so slots behind the listed lines must report 0.
    for (std::size_t slot = 0; slot < assembly.slots.size(); ++slot) {
      const std::uint64_t expected = slot < c.lines.size() ? c.lines[slot] : 0;
      EXPECT_EQ(assembly.slots[slot].line, expected) << c.name << ", slot " << slot;
    }
    EXPECT_EQ(assembly.extraStatement ? assembly.extraStatement->line : 0, c.extraStatementLine)
        << c.name;
  }
}

struct SlotCase {
  std::uint8_t code;
  std::string statement;
  std::vector<Diagnostic> diagnostics;
};

// What the listing prints for a diagnostic, in Shift_JIS.
std::string printed(Diagnostic diagnostic) {
  // The lead is chosen by isWarning, and the whole text is converted because the captured console
  // is searched for Shift_JIS bytes.
  const std::string lead = isWarning(diagnostic) ? "警告：" : "エラー：";
  return testing::toShiftJis(lead + std::string(japaneseText(diagnostic)));
}

TEST(Assemble, GivesEachSlotsCodeStatementAndDiagnosticsAsPrinted) {
  const Assembly assembly = assemble(
      "MOVA0001\nXYZ\nJNCB\nMOVAB0011\nMOVAB0021\n\x82\xA0\nABCDEFGHIJ\nJMP\nNOP0000\njmpb 0101\n",
      "prog.asm");
  // There is one entry per source line, plus slot 10, which no line fills and so reads NOP.
  // Rejected lines also read NOP, and "jmpb 0101" shows upper-cased without its space.
  const SlotCase expected[] = {
      {0x31, "MOVA0001", {}},
      {0, "XYZ", {Diagnostic::UndefinedMnemonic}},
      {0xC0, "JNCB", {Diagnostic::NonRegularOperand}},
      {0x13, "MOVAB0011", {Diagnostic::NonRegularImmediate}},
      {0, "MOVAB0021", {Diagnostic::NonRegularImmediate, Diagnostic::ImmediateNotFourBinaryDigits}},
      {0, "NOP", {Diagnostic::DoubleByteCharacter}},
      {0, "NOP", {Diagnostic::InvalidInstruction}},
      {0, "JMP", {Diagnostic::ImmediateRequired}},
      {0, "NOP0000", {Diagnostic::NopTakesNoImmediate}},
      {0xD5, "JMPB0101", {Diagnostic::NonRegularOperand}},
      {0, "NOP", {}},
  };
  // Each search starts where the previous text was found, so the texts must appear in slot and
  // diagnostic order. Once one is missing, every later search also gives npos.
  std::size_t printedFrom = 0;
  for (std::size_t slot = 0; slot < std::size(expected); ++slot) {
    const Slot& actual = assembly.slots[slot];
    EXPECT_EQ(actual.code, expected[slot].code) << slot;
    EXPECT_EQ(actual.statement, expected[slot].statement) << slot;
    EXPECT_EQ(actual.diagnostics, expected[slot].diagnostics) << slot;
    for (const Diagnostic diagnostic : actual.diagnostics) {
      printedFrom = assembly.console.find(printed(diagnostic), printedFrom);
      EXPECT_NE(printedFrom, std::string::npos) << "slot " << slot << " in order";
    }
  }
  // This matches the six error diagnostics listed above, with the four warnings left out.
  EXPECT_EQ(assembly.status, 6);
  EXPECT_EQ(assembly.failure, Failure::None);
  // With errors, no image is made and no image name is reported.
  EXPECT_FALSE(assembly.image.has_value());
  EXPECT_EQ(assembly.imageName, "");
}

// Each statement on its own line, so that line n is slot n - 1.
TEST(Assemble, GivesWhereEachDiagnosticsSubjectStands) {
  // A subject is {line, first column, column past the end}, with columns from 0 and a tab counting
  // as one. The line is filled in below from the slot.
  const struct {
    std::string line;
    std::vector<SourceRange> subjects;  // on the statement's line
  } cases[] = {
      {"  XYZ ; no such", {{0, 2, 5}}},
      {"JNC B", {{0, 4, 5}}},
      {"MOV A,B 0021", {{0, 8, 12}, {0, 8, 12}}},
      {"\tJMP", {{0, 1, 4}}},
      {"nop\r 0000", {{0, 4, 8}}},
      {"MO\x82\xA0VA", {{0, 0, 3}}},
      {"ABCDE FGHIJ", {{0, 0, 11}}},
      {"OUT 0001", {}},
  };
  std::string source;
  for (const auto& c : cases) {
    source += c.line + "\n";
  }
  const Assembly assembly = assemble(source, "prog.asm");
  for (std::size_t slot = 0; slot < std::size(cases); ++slot) {
    std::vector<SourceRange> expected = cases[slot].subjects;
    for (SourceRange& subject : expected) {
      subject.line = slot + 1;
    }
    EXPECT_EQ(assembly.slots[slot].subjects, expected) << cases[slot].line;
    // There is one subject per diagnostic; the OUT 0001 case has neither.
    EXPECT_EQ(assembly.slots[slot].subjects.size(), assembly.slots[slot].diagnostics.size());
  }
  const Assembly extra = assemble(repeated("INA\n", 16) + "\n  OUT B\n", "prog.asm");
  ASSERT_TRUE(extra.extraStatement);
  EXPECT_EQ(extra.extraStatement->subject, (SourceRange{18, 2, 7}));
}

TEST(Assemble, GivesTheErrorBehindSlot15) {
  const std::string sixteen = repeated("INA\n", 16);
  // A comment and a bare nop behind the sixteenth statement give no extra statement.
  EXPECT_FALSE(assemble(sixteen + "; only a comment\nnop\n", "prog.asm").extraStatement);
  const struct {
    std::string extra;
    Diagnostic diagnostic;
  } cases[] = {
      {"XYZ\n", Diagnostic::ExtraStatement},
      {"\x82\xA0\n", Diagnostic::DoubleByteCharacter},
      {"ABCDEFGHIJ\n", Diagnostic::InvalidInstruction},
  };
  // An unknown mnemonic behind slot 15 is reported as an extra statement. A double-byte character
  // or an invalid instruction there keeps its own diagnostic instead. Every case gives status 1.
  for (const auto& c : cases) {
    const Assembly assembly = assemble(sixteen + c.extra, "prog.asm");
    ASSERT_TRUE(assembly.extraStatement) << c.extra;
    EXPECT_EQ(assembly.extraStatement->diagnostic, c.diagnostic) << c.extra;
    EXPECT_EQ(assembly.status, 1);
  }
}

TEST(Assemble, GivesTheDirectivesSettings) {
  const struct {
    std::string firstLine;
    Settings settings;
  } cases[] = {
      {"INA\n", {Clock::Manual, true}},
      {"; @CLOCK=1\n", {Clock::OneHertz, true}},
      {";@clock=10beep=0\n", {Clock::TenHertz, false}},
      {"XYZ ;@BEEP=0\n", {Clock::Manual, false}},  // also when no image is written
  };
  // Without a directive, the clock is Manual and the beep on. The directive is also read from a
  // comment behind a statement, and it is read in lower case too.
  for (const auto& c : cases) {
    const Settings settings = assemble(c.firstLine + "OUTB\n", "prog.asm").settings;
    EXPECT_EQ(settings.clock, c.settings.clock) << c.firstLine;
    EXPECT_EQ(settings.beep, c.settings.beep) << c.firstLine;
  }
}

TEST(Assemble, NamesWhyARunFailed) {
  const struct {
    std::string sourceName;
    std::optional<std::string> imageName;
    std::string source;
    Failure failure;
    int status;
    std::string written;  // the image name, when an image was written
  } cases[] = {
      {"Prog.Asm", std::nullopt, "INA\n", Failure::None, 0, "Prog.zir"},
      {"prog.txt", "out.bin", "INA\n", Failure::None, 0, "out.bin"},
      {"prog.asm", std::nullopt, "XYZ\n", Failure::None, 1, ""},
      {"/?", std::nullopt, "INA\n", Failure::Usage, 255, ""},
      {"", std::nullopt, "INA\n", Failure::SourceNotOpened, 255, ""},
      {"prog.txt", std::nullopt, "INA\n", Failure::NameNotDerivable, 255, ""},
      {"prog.txt", std::nullopt, "XYZ\n", Failure::NameNotDerivable, 255, ""},
      {"prog.asm", "./prog.asm", "INA\n", Failure::ImageNamesSource, 255, ""},
      {"prog.asm", "none/out.zir", "INA\n", Failure::ImageNotCreated, 255, ""},
  };
  // Prog.Asm gives Prog.zir: a mixed-case .Asm ending is still replaced, and the stem keeps its
  // case. A name that cannot be derived outranks an assembly error, giving 255 rather than 1.
  for (const auto& c : cases) {
    const Assembly assembly = assemble(c.source, c.sourceName, c.imageName);
    EXPECT_EQ(assembly.failure, c.failure) << c.sourceName;
    EXPECT_EQ(assembly.status, c.status) << c.sourceName;
    EXPECT_EQ(assembly.imageName, c.written) << c.sourceName;
    // An image is present exactly when an image name was written.
    EXPECT_EQ(assembly.image.has_value(), !c.written.empty()) << c.sourceName;
  }
}

// Each diagnostic is one catalogue entry: its text and meaning are the entry's.
TEST(EmbedDiagnostic, IsTheCataloguesEntry) {
  struct Entry {
    std::string_view name;
    std::string_view text;
    std::string_view english;
  };
  // Each REZARO_MESSAGE entry of the catalogue expands to its name as a string, its text and its
  // English text; the kind and bytes arguments are dropped.
  const Entry catalogue[] = {
#define REZARO_MESSAGE(name, kind, bytes, text, english) {#name, text, english},
#include "diagnostics/message_catalogue.def"
#undef REZARO_MESSAGE
  };
  // The nine diagnostics, with their catalogue names and whether each is a warning; only the two
  // non-regular ones are.
  const struct {
    Diagnostic diagnostic;
    std::string_view entry;
    bool warning;
  } ids[] = {
      {Diagnostic::DoubleByteCharacter, "doubleByteCharacter", false},
      {Diagnostic::InvalidInstruction, "invalidInstruction", false},
      {Diagnostic::UndefinedMnemonic, "undefinedMnemonic", false},
      {Diagnostic::ImmediateRequired, "immediateRequired", false},
      {Diagnostic::NopTakesNoImmediate, "nopTakesNoImmediate", false},
      {Diagnostic::ImmediateNotFourBinaryDigits, "immediateNotFourBinaryDigits", false},
      {Diagnostic::ExtraStatement, "extraStatement", false},
      {Diagnostic::NonRegularOperand, "nonRegularOperand", true},
      {Diagnostic::NonRegularImmediate, "nonRegularImmediate", true},
  };
  for (const auto& id : ids) {
    // Entries are looked up by name, so the check does not depend on the catalogue's order.
    const Entry* entry = std::find_if(std::begin(catalogue), std::end(catalogue),
                                      [&id](const Entry& e) { return e.name == id.entry; });
    ASSERT_NE(entry, std::end(catalogue)) << id.entry;
    EXPECT_EQ(japaneseText(id.diagnostic), entry->text) << id.entry;
    EXPECT_EQ(englishText(id.diagnostic), entry->english) << id.entry;
    EXPECT_EQ(isWarning(id.diagnostic), id.warning) << id.entry;
    EXPECT_EQ(nameOf(id.diagnostic), id.entry);
  }
}

// Texts by code and by name, each from its one table: a failure's is the
// message it prints, a usage's none; every name is found once.
TEST(EmbedTexts, ServesEachTextByCodeAndByName) {
  // A failure's text comes as an optional, empty for Usage and None, while a check problem's text
  // is returned directly.
  const std::optional<Text> notOpened = textOf(Failure::SourceNotOpened);
  ASSERT_TRUE(notOpened);
  EXPECT_EQ(notOpened->name, "sourceNotOpened");
  EXPECT_EQ(notOpened->english, "Error: the source file %s cannot be opened.");
  // A text's name need not follow its enumerator's: ImageNotWritten's is outputNotWritten.
  EXPECT_EQ(textOf(Failure::ImageNotWritten)->name, "outputNotWritten");
  EXPECT_FALSE(textOf(Failure::Usage));
  EXPECT_FALSE(textOf(Failure::None));
  const Text bits = textOf(CheckProblem::BitsExpected);
  EXPECT_EQ(bits.name, "bitsExpected");
  EXPECT_EQ(bits.english, "expected four binary digits, bit 3 first, as 0101");
  // nameOf gives a failure hyphenated and the other enumerations in camel case or as a number.
  EXPECT_EQ(nameOf(Failure::ImageNamesSource), "image-names-source");
  EXPECT_EQ(nameOf(Expectation::AtHalt), "atHalt");
  EXPECT_EQ(nameOf(CheckShortfall::LampsLate), "lampsLate");
  EXPECT_EQ(nameOf(Clock::TenHertz), "10");
  EXPECT_EQ(nameOf(TraceFormat::Vcd), "vcd");
  // Within each of the two tables, every name is unique and neither text is empty.
  for (const std::span<const Text> texts : {assemblerTexts(), checkTexts()}) {
    std::set<std::string_view> names;
    for (const Text& text : texts) {
      EXPECT_TRUE(names.insert(text.name).second) << text.name;
      EXPECT_FALSE(text.japanese.empty() || text.english.empty()) << text.name;
    }
  }
  EXPECT_EQ(assemblerTexts()[0].name, "lineFeed");
}

// "INA", `lineFeeds` line feeds and "OUTB", served as they are read: a source
// too large to hold in memory.
class ManyLineFeedsHost final : public Host {
 public:
  // Holds no source bytes: position_ alone says how far the source has been served.
  explicit ManyLineFeedsHost(std::uint64_t lineFeeds) : lineFeeds_(lineFeeds) {}

  // Opening just rewinds, so each open serves the source from its start.
  bool openSource(const char* /*name*/) override { return rewindSource(); }
  std::size_t readSource(unsigned char* buffer, std::size_t room) override {
    std::size_t used = 0;
    // The source runs from Head through lineFeeds_ line feeds to Tail. Once position_ has passed
    // all three, reads give 0.
    while (used < room && position_ < Head.size() + lineFeeds_ + Tail.size()) {
      if (position_ < Head.size()) {
        buffer[used++] = static_cast<unsigned char>(Head[position_++]);
      } else if (position_ < Head.size() + lineFeeds_) {
        // Line feeds are filled in blocks, as many as both the room left and the line feeds left
        // allow. Memory therefore stays at one caller buffer whatever the count.
        const std::size_t size =
            std::min<std::uint64_t>(room - used, Head.size() + lineFeeds_ - position_);
        std::memset(buffer + used, '\n', size);
        used += size;
        position_ += size;
      } else {
        // Tail's index is position_ less Head's size and the line feed count.
        buffer[used++] = static_cast<unsigned char>(Tail[position_++ - Head.size() - lineFeeds_]);
      }
    }
    return used;
  }
  [[nodiscard]] bool sourceFailed() const override { return false; }
  bool rewindSource() override {
    position_ = 0;
    return true;
  }
  void closeSource() override {}
  // The image and the console go to the in-memory host, where the test reads the console back.
  ImageWriteOutcome writeImage(const char* name, std::string_view bytes) override {
    return files.writeImage(name, bytes);
  }
  ConsoleSink& console() override { return files.console(); }

  MemoryHost files;

 private:
  static constexpr std::string_view Head = "INA\n";
  static constexpr std::string_view Tail = "OUTB\n";
  std::uint64_t lineFeeds_;
  std::uint64_t position_ = 0;
};

// More line feeds than a 32-bit signed count can take.
TEST(Assemble, CountsLinesBeyondTwoToThe31) {
  constexpr std::uint64_t LineFeeds = (std::uint64_t{1} << 31) + 5;
  ManyLineFeedsHost host(LineFeeds);
  // runAssembler takes the command line with the program name first.
  const AssemblerOutcome outcome = runAssembler({"rezaro", "big.asm"}, host);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.assembly.slots[0].statement.line, 1U);
  EXPECT_EQ(outcome.assembly.slots[1].statement.line, LineFeeds + 2);
  // Slot 2 holds no statement, so its line is 0.
  EXPECT_EQ(outcome.assembly.slots[2].statement.line, 0U);
  // The listing numbers entries by slot from 0, so it stays short despite the line count. It shows
  // INA as 20, OUTB as 90, NOP from slot 2, then the success line, all in Shift_JIS with CR LF.
  EXPECT_EQ(host.files.consoleBytes,
            testing::consoleBytes(testing::Banner + "アセンブル中 big.asm\n 0行目... 20（INA）" +
                                  "\n 1行目... 90（OUTB）" + testing::nopEntries(2) +
                                  "\nアセンブル成功\n"));
}

}  // namespace
}  // namespace rezaro::embed
