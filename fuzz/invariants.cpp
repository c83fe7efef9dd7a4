/*
 * Tests the assembler on arbitrary source bytes. recordRun assembles the bytes from an in-memory
 * host into a PassRecord, then completes the assembly into a CompletionRecord, splitting the
 * console output between the two. checkPass reads the listing with its own Cursor and fixed texts,
 * checks each code entry against its own table-based encoder, and checks both against the image
 * bit lines and counts. checkCompletion checks the summary and the written image file. The other
 * entry points run the same bytes again, from a real file or through the embedding API, or scan
 * only the first line, and expect the same result. abortOnViolation turns any broken rule into an
 * abort.
 */
#include "invariants.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "assembler/diagnostics.h"
#include "diagnostics/console.h"
#include "diagnostics/messages.h"
#include "driver/completion.h"
#include "embed/rezaro.h"
#include "listing/listing_printer.h"
#include "platform/memory_host.h"
#include "platform/system_host.h"
#include "source/directive_line.h"
#include "source/host_source.h"
#include "source/source_stream.h"
#include "support/captured_console.h"
#include "support/crlf.h"
#include "support/temp_folder.h"

namespace rezaro::fuzz {

namespace {

constexpr char SourceName[] = "fuzz.asm";
constexpr char ImageName[] = "fuzz.zir";
constexpr int ListedSlots = 16;
// One error per slot plus one for a seventeenth statement, as parseListing counts them.
constexpr int MaxErrors = 17;
// parseEntry allows at most one warning per slot.
constexpr int MaxWarnings = 16;

// The fixed console texts, as Shift_JIS bytes, spelt out here once more so
// that a slip in the assembler's own catalogue cannot hide itself.
constexpr std::string_view ListingHeader = "\x83\x41\x83\x5a\x83\x93\x83\x75\x83\x8b\x92\x86 ";
constexpr std::string_view SlotTail = "\x8d\x73\x96\xda... ";
constexpr std::string_view ErrorLead = "\x83\x47\x83\x89\x81\x5b\x81\x46";
constexpr std::string_view WarningLead = "\x8c\x78\x8d\x90\x81\x46";
// A line break and a ten-space indent, which come after a warning and before the slot's code entry
// or error.
constexpr std::string_view Continuation = "\r\n          ";
constexpr std::string_view OpenParen = "\x81\x69";
constexpr std::string_view CloseParen = "\x81\x6a";
constexpr std::string_view ErrorTotalTail = "\x8c\xc2\x82\xcc\x83\x47\x83\x89\x81\x5b";
constexpr std::string_view WarningTotalTail = "\x8c\xc2\x82\xcc\x8c\x78\x8d\x90\x81\x6a";
constexpr std::string_view Succeeded = "\x83\x41\x83\x5a\x83\x93\x83\x75\x83\x8b\x90\xac\x8c\xf7";

// The errors that a single slot entry may carry. takeOneOf uses the first of these that the
// listing starts with, in this order.
constexpr std::array<std::string_view, 6> SlotErrors = {
    messages::doubleByteCharacter, messages::invalidInstruction,
    messages::undefinedMnemonic,   messages::immediateRequired,
    messages::nopTakesNoImmediate, messages::immediateNotFourBinaryDigits};
// What can follow slot 15: the reader's verdict on a seventeenth statement.
constexpr std::array<std::string_view, 3> TrailingErrors = {
    messages::extraStatement, messages::doubleByteCharacter, messages::invalidInstruction};
// The two warnings that may lead a slot entry.
constexpr std::array<std::string_view, 2> Warnings = {messages::nonRegularOperand,
                                                      messages::nonRegularImmediate};

// ---- An encoder of our own, to judge every code entry the listing shows ----

struct Row {
  // Empty for the two opcodes that have no mnemonic.
  std::string_view mnemonic;
  bool takesImmediate;
  // A row that is not regular draws nonRegularOperand in referenceEncode, whether or not an
  // immediate is given.
  bool regular;
};

// The index of each row is its opcode, the upper four bits of the code: MOVA is row 3, so MOVA0101
// encodes as 3 * 16 + 5 = 53.
constexpr std::array<Row, 16> Rows = {{{"ADDA", true, true},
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
                                       {"JMP", true, true}}};

struct Encoding {
  int code = 0;
  bool error = false;
  std::string_view warning;  // empty when none
};

// Gives -1 for an unknown mnemonic; rows with an empty mnemonic never match, even for empty text.
int rowOf(std::string_view mnemonic) {
  for (int row = 0; row < 16; ++row) {
    const auto& entry = Rows[static_cast<std::size_t>(row)];
    if (!entry.mnemonic.empty() && entry.mnemonic == mnemonic) {
      return row;
    }
  }
  return -1;
}

// Text of five characters or fewer is a bare mnemonic; longer text is a mnemonic followed by four
// binary digits, most significant first. Bare NOP gives code 0, and NOP with digits is an error.
// "MOVAB" is bare row 1, giving code 16. "OUTB0011" is row 9 with an immediate it does not take,
// so it warns and gives 9 * 16 + 3 = 147. A bare mnemonic that takes an immediate is an error.
Encoding referenceEncode(std::string_view text) {
  Encoding result;
  const bool bare = text.size() <= 5;
  const std::string_view mnemonic = bare ? text : text.substr(0, text.size() - 4);
  if (mnemonic == "NOP") {
    result.error = !bare;
    return result;
  }
  const int row = rowOf(mnemonic);
  if (row < 0) {
    result.error = true;
    return result;
  }
  const Row& entry = Rows[static_cast<std::size_t>(row)];
  if (!entry.regular) {
    result.warning = messages::nonRegularOperand;
  } else if (!bare && !entry.takesImmediate) {
    result.warning = messages::nonRegularImmediate;
  }
  if (bare) {
    result.error = entry.takesImmediate;
    result.code = result.error ? 0 : row * 16;
    return result;
  }
  int immediate = 0;
  for (const char digit : text.substr(text.size() - 4)) {
    if (digit != '0' && digit != '1') {
      result.error = true;
      return result;
    }
    immediate = immediate * 2 + (digit - '0');
  }
  result.code = row * 16 + immediate;
  return result;
}

// ---- Reading the captured console bytes ----

class Cursor {
 public:
  // Consumes the console text from the front; take moves forward only on a match.
  explicit Cursor(std::string_view text) : rest_(text) {}

  bool take(std::string_view expected) {
    if (!rest_.starts_with(expected)) {
      return false;
    }
    rest_.remove_prefix(expected.size());
    return true;
  }

  template <std::size_t N>
  bool takeOneOf(const std::array<std::string_view, N>& texts, std::string_view& taken) {
    for (const auto text : texts) {
      if (take(text)) {
        taken = text;
        return true;
      }
    }
    return false;
  }

  [[nodiscard]] std::string_view rest() const { return rest_; }
  // Does no bounds check; callers first make sure that count bytes are there.
  void skip(std::size_t count) { rest_.remove_prefix(count); }

 private:
  std::string_view rest_;
};

struct SlotEntry {
  std::string_view warning;  // empty when none
  bool error = false;
  // -1 stays for entries that ended in an error.
  int code = -1;  // -1 when the entry shows no code
  std::string_view text;
};

// Codes whose upper four bits are 8 or 10, the two rows in Rows that have no mnemonic.
bool isForbiddenCode(int code) {
  return (code >= 0x80 && code <= 0x8F) || (code >= 0xA0 && code <= 0xAF);
}

// Upper-case hex digits give -1, so the listing must write codes in lower case.
int lowerHexValue(char digit) {
  if (digit >= '0' && digit <= '9') {
    return digit - '0';
  }
  return digit >= 'a' && digit <= 'f' ? digit - 'a' + 10 : -1;
}

// The size of at least 4 covers the two digits plus the two-byte OpenParen, which also keeps
// parseCodeEntry's skip within bounds.
bool startsWithCodeEntry(std::string_view rest) {
  return rest.size() >= 4 && lowerHexValue(rest[0]) >= 0 && lowerHexValue(rest[1]) >= 0 &&
         rest.substr(2).starts_with(OpenParen);
}

// Nine is the longest mnemonic, MOVAB, plus four immediate digits.
bool isStatementText(std::string_view text) {
  if (text.empty() || text.size() > 9) {
    return false;
  }
  for (const char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

std::string slotLabel(int slot) { return "slot " + std::to_string(slot) + ": "; }

// "3a(" gives code 58. The statement text runs up to the first CloseParen that follows.
std::string parseCodeEntry(Cursor& cursor, int slot, SlotEntry& entry) {
  if (!startsWithCodeEntry(cursor.rest())) {
    return slotLabel(slot) + "neither an error nor a code entry of two lower-case hex digits";
  }
  entry.code = lowerHexValue(cursor.rest()[0]) * 16 + lowerHexValue(cursor.rest()[1]);
  cursor.skip(2 + OpenParen.size());
  const std::size_t close = cursor.rest().find(CloseParen);
  if (close == std::string_view::npos) {
    return slotLabel(slot) + "code entry without its closing parenthesis";
  }
  entry.text = cursor.rest().substr(0, close);
  cursor.skip(close + CloseParen.size());
  if (isForbiddenCode(entry.code)) {
    return slotLabel(slot) + "listed code " + std::to_string(entry.code) +
           " is in a forbidden range";
  }
  if (!isStatementText(entry.text)) {
    return slotLabel(slot) + "statement text is not 1 to 9 characters of A-Z and 0-9";
  }
  return {};
}

// An entry is CR LF, the slot number right-aligned in two columns, and SlotTail. An optional
// warning and its continuation come next. Then there is either an error message followed by two
// spaces, with no code entry after it, or a code entry.
std::string parseEntry(Cursor& cursor, int slot, SlotEntry& entry) {
  std::string number = std::to_string(slot);
  // Slots are 0 to 15, so 3 becomes " 3" and 15 stays "15".
  number.insert(0, 2 - number.size(), ' ');  // two columns
  if (!cursor.take("\r\n") || !cursor.take(number) || !cursor.take(SlotTail)) {
    return slotLabel(slot) + "listing prefix missing";
  }
  if (cursor.take(WarningLead)) {
    if (!cursor.takeOneOf(Warnings, entry.warning) || !cursor.take(Continuation)) {
      return slotLabel(slot) + "malformed warning";
    }
  }
  if (!cursor.take(ErrorLead)) {
    return parseCodeEntry(cursor, slot, entry);
  }
  std::string_view message;
  if (!cursor.takeOneOf(SlotErrors, message) || !cursor.take("  ")) {
    return slotLabel(slot) + "malformed error";
  }
  entry.error = true;
  if (startsWithCodeEntry(cursor.rest())) {
    return slotLabel(slot) + "code entry despite an error";
  }
  return {};
}

// Parses the listing into its sixteen entries and the verdict on a
// seventeenth statement; counts the messages seen.
std::string parseListing(std::string_view console, std::array<SlotEntry, ListedSlots>& entries,
                         int& errorsSeen, int& warningsSeen) {
  // The header must name SourceName. Exactly sixteen entries follow, then an optional error for a
  // seventeenth statement, and then nothing more may follow.
  Cursor cursor(console);
  if (!cursor.take(ListingHeader) || !cursor.take(SourceName)) {
    return "listing header missing";
  }
  errorsSeen = warningsSeen = 0;
  for (int slot = 0; slot < ListedSlots; ++slot) {
    auto& entry = entries[static_cast<std::size_t>(slot)];
    if (std::string violation = parseEntry(cursor, slot, entry); !violation.empty()) {
      return violation;
    }
    // Each slot counts at most one error and one warning.
    errorsSeen += entry.error ? 1 : 0;
    warningsSeen += entry.warning.empty() ? 0 : 1;
  }
  if (cursor.take(ErrorLead)) {
    std::string_view message;
    if (!cursor.takeOneOf(TrailingErrors, message) || !cursor.take("  ")) {
      return "malformed error behind slot 15";
    }
    ++errorsSeen;
  }
  if (!cursor.rest().empty()) {
    return "unexpected bytes behind the listing";
  }
  return {};
}

// ---- The image text ----

std::string decodeImage(std::string_view image, std::array<int, ListedSlots>& codes) {
  // 16 slots of 8 bit lines, each "0\n" or "1\n", make 256 characters. Bit b of slot s sits at
  // offset (s * 8 + b) * 2, least significant first, so bit 0 of slot 1 is at offset 16.
  if (image.size() != 256) {
    return "image text holds " + std::to_string(image.size()) +
           " characters after the pass, not 256";
  }
  for (std::size_t slot = 0; slot < ListedSlots; ++slot) {
    int code = 0;
    for (std::size_t bit = 0; bit < 8; ++bit) {
      const std::string_view line = image.substr((slot * 8 + bit) * 2, 2);
      if (line != "0\n" && line != "1\n") {
        return "image text holds a line other than a bit line";
      }
      code |= (line[0] - '0') << bit;
    }
    if (isForbiddenCode(code)) {
      return "image holds code " + std::to_string(code) + ", in a forbidden range";
    }
    codes[slot] = code;
  }
  return {};
}

// The upper bounds are MaxErrors and MaxWarnings.
std::string checkCounts(const PassRecord& pass) {
  if (pass.errorCount < 0 || pass.errorCount > MaxErrors) {
    return "error count " + std::to_string(pass.errorCount) + " out of 0..17";
  }
  if (pass.warningCount < 0 || pass.warningCount > MaxWarnings) {
    return "warning count " + std::to_string(pass.warningCount) + " out of 0..16";
  }
  return {};
}

// Checks the ranges first, then agreement with what expectedDirective reads from the source's
// first line.
std::string checkSettings(int clockSelection, int beepEnabled, std::string_view source) {
  if (clockSelection < 0 || clockSelection > 2 || beepEnabled < 0 || beepEnabled > 1) {
    return "directive settings out of range";
  }
  const Settings expected = expectedDirective(source);
  if (clockSelection != expected.clockSelection || beepEnabled != expected.beepEnabled) {
    return "directive settings disagree with the first line";
  }
  return {};
}

// A slot with an error must leave 0 in the image. Any other slot must list the code that the image
// holds, and the reference encoder must give the same code and the same warning, or no warning,
// for the listed text.
std::string checkSlot(int slot, const SlotEntry& entry, int imageCode) {
  if (entry.error) {
    return imageCode == 0
               ? std::string()
               : slotLabel(slot) + "an erroneous slot put a non-zero code into the image";
  }
  if (entry.code != imageCode) {
    return slotLabel(slot) + "listed code differs from the image";
  }
  const Encoding expected = referenceEncode(entry.text);
  if (expected.error || expected.code != entry.code || expected.warning != entry.warning) {
    return slotLabel(slot) + "code entry or warning disagrees with the instruction table";
  }
  return {};
}

// ---- Running the assembler in memory ----

// The listing pass as rezaro runs it; true when it ran to its end.
bool assembleListed(const char* name, Host& host, Console& console, Assembly& assembly) {
  // Returns false when the source cannot be opened or a read failure was printed. The printer is
  // made before assemble runs, so the listing goes to console.
  HostSource source(host);
  if (!source.open(name)) {
    return false;
  }
  ListingPrinter printer(console, name);
  assembly = assemble(source, &printer);
  return !printReadFailure(console, assembly.read, name);
}

// A fresh run in memory: everything in its initial state.
struct Run {
  MemoryHost host;
  // Declared after host, so host already exists when console takes host.console().
  Console console{host.console()};
  Assembly assembly;

  // Flushes first so that buffered output reaches consoleBytes. The swap leaves the buffer empty,
  // so the next call returns only what was printed after this one.
  std::string takeConsole() {
    console.flush();
    std::string taken;
    taken.swap(host.consoleBytes);
    return taken;
  }
};

// The bit lines of the pass's codes, eight per slot, least significant first,
// as the image file carries them (with single line feeds).
std::string bitLines(const std::array<std::uint8_t, 16>& codes) {
  // Gives the same 256-character form that decodeImage reads.
  std::string lines;
  lines.reserve(256);
  for (const std::uint8_t code : codes) {
    for (int bit = 0; bit < 8; ++bit) {
      lines += ((code >> bit) & 1) != 0 ? "1\n" : "0\n";
    }
  }
  return lines;
}

// The bytes the reader is given: carriage returns dropped, cut at Ctrl-Z.
std::string deliveredBytes(std::string_view source) {
  // Drops every CR, not only those before a LF, and stops at the first Ctrl-Z byte.
  std::string delivered;
  for (const char c : source) {
    if (c == '\x1a') {
      break;
    }
    if (c != '\r') {
      delivered.push_back(c);
    }
  }
  return delivered;
}

// One folder per process for the source files; each run removes its file.
const testing::TempFolder& scratchFolder() {
  // Made on first use and shared by every run in the process. Each checkFileRun writes source.asm
  // in it and removes it again.
  static const testing::TempFolder folder;
  return folder;
}

// Three lines for clock 2, 1 and 0 in that order; exactly one is #TRUE# once checkSettings has
// passed. Clock 1 gives "#FALSE#\n#TRUE#\n#FALSE#\n", followed by the beep line.
std::string expectedSettingLines(const PassRecord& pass) {
  std::string lines;
  for (int clock = 2; clock >= 0; --clock) {
    lines += pass.clockSelection == clock ? "#TRUE#\n" : "#FALSE#\n";
  }
  return lines + (pass.beepEnabled == 0 ? "0\n" : "1\n");
}

// CR LF, then either the error count with its tail or the success text, then the warning count in
// parentheses when there are warnings, then CR LF.
std::string expectedSummary(const PassRecord& pass) {
  std::string summary = "\r\n";
  summary += pass.errorCount != 0 ? std::to_string(pass.errorCount) + std::string(ErrorTotalTail)
                                  : std::string(Succeeded);
  if (pass.warningCount != 0) {
    summary +=
        std::string(OpenParen) + std::to_string(pass.warningCount) + std::string(WarningTotalTail);
  }
  return summary + "\r\n";
}

// The same source read from a real file must give the same run as from memory,
// apart from the name in the listing header.
std::string checkFileRun(const PassRecord& pass) {
  // The header names the real path, so it is swapped for SourceName before the whole console is
  // compared with the in-memory run.
  const std::filesystem::path path = scratchFolder() / "source.asm";
  testing::writeFile(path, pass.source);
  SystemHost system;
  testing::CapturedConsole output;
  Assembly assembly;
  const bool ran = assembleListed(path.c_str(), system, output.console, assembly);
  std::string console = output.take();
  // Passing an error_code makes remove report a failure there rather than throw.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  const std::string header = std::string(ListingHeader) + path.string();
  if (!console.starts_with(header)) {
    return "listing header of a source file differs";
  }
  console.replace(0, header.size(), std::string(ListingHeader) + SourceName);
  const DirectiveSettings& settings = assembly.settings;
  if (ran != pass.ranToEnd || console != pass.console ||
      bitLines(assembly.image().codes) != pass.image ||
      assembly.counts.errorCount != pass.errorCount ||
      assembly.counts.warningCount != pass.warningCount ||
      static_cast<int>(settings.clockSelection) != pass.clockSelection ||
      (settings.beepEnabled ? 1 : 0) != pass.beepEnabled) {
    return "a source file gives another run than the same bytes in memory";
  }
  return {};
}

// The per-slot records of a run: diagnostics that agree with the counts, codes
// that agree with the image, and source lines that rise until the source ends.
std::string checkSlotRecords(const PassRecord& pass, const embed::Assembly& assembly) {
  std::array<int, ListedSlots> codes{};
  if (std::string violation = decodeImage(pass.image, codes); !violation.empty()) {
    return violation;
  }
  const std::uint64_t extraLine = assembly.extraStatement ? assembly.extraStatement->line : 0;
  int errors = assembly.extraStatement ? 1 : 0;
  int warnings = 0;
  std::uint64_t lastLine = 0;
  bool sourceEnded = false;
  for (std::size_t slot = 0; slot < assembly.slots.size(); ++slot) {
    const embed::Slot& record = assembly.slots[slot];
    bool error = false;
    for (const embed::Diagnostic diagnostic : record.diagnostics) {
      const bool warning = embed::isWarning(diagnostic);
      warnings += warning ? 1 : 0;
      error = error || !warning;
    }
    errors += error ? 1 : 0;
    if (record.code != codes[slot] || (error && record.code != 0)) {
      return "slot record " + std::to_string(slot) + " holds another code than the image";
    }
    if (record.line != 0 && (sourceEnded || record.line <= lastLine)) {
      return "slot record " + std::to_string(slot) + " has a line out of order";
    }
    sourceEnded = record.line == 0;
    lastLine = record.line;
  }
  if (assembly.extraStatement && (sourceEnded || extraLine <= lastLine)) {
    return "the seventeenth statement's line is not behind the sixteenth";
  }
  if (errors != pass.errorCount || warnings != pass.warningCount) {
    return "slot records disagree with the counts";
  }
  return {};
}

// The embedding API runs the very same assembler, listing and image included.
std::string checkEmbedded(const PassRecord& pass, const CompletionRecord& completion) {
  const embed::Assembly assembly =
      embed::assemble(pass.source, SourceName, std::string_view(ImageName));
  // ends_with allows output before the listing; the pass and completion texts must follow each
  // other in that order.
  if (!assembly.console.ends_with(pass.console + completion.console)) {
    return "the embedding API prints another listing";
  }
  // The status must equal the error count.
  if (assembly.status != pass.errorCount || assembly.failure != embed::Failure::None) {
    return "the embedding API gives another status";
  }
  if (assembly.image.has_value() != completion.fileExists ||
      (assembly.image && *assembly.image != completion.fileBytes)) {
    return "the embedding API gives another image";
  }
  // Indexed by clockSelection, so 0 must be Manual, 1 TenHertz and 2 OneHertz.
  constexpr embed::Clock Clocks[] = {embed::Clock::Manual, embed::Clock::TenHertz,
                                     embed::Clock::OneHertz};
  if (assembly.settings.clock != Clocks[pass.clockSelection] ||
      assembly.settings.beep != (pass.beepEnabled != 0)) {
    return "the embedding API gives other settings";
  }
  return checkSlotRecords(pass, assembly);
}

}  // namespace

// Reads only the first delivered line, and needs a ';' followed later by an '@'. Up to 14 bytes
// after the '@' are taken, cut at a NUL and upper-cased. "; @clock=10" gives CLOCK=10, so clock 1;
// CLOCK=1 with anything but '0' after it gives 2. In "CLOCK=10 BEEP=0", the final 0 is the
// fifteenth byte, outside the window, so the beep setting keeps its default.
Settings expectedDirective(std::string_view source) {
  const std::string delivered = deliveredBytes(source);
  const std::string_view line = std::string_view(delivered).substr(0, delivered.find('\n'));
  Settings settings;
  const std::size_t semicolon = line.find(';');
  if (semicolon == std::string_view::npos) {
    return settings;
  }
  const std::size_t at = line.find('@', semicolon + 1);
  if (at == std::string_view::npos) {
    return settings;
  }
  std::string_view rest = line.substr(at + 1, 14);
  std::string text(rest.substr(0, rest.find('\0')));
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  if (const std::size_t clock = text.find("CLOCK=");
      clock != std::string::npos && text.size() > clock + 6 && text[clock + 6] == '1') {
    settings.clockSelection = text.size() > clock + 7 && text[clock + 7] == '0' ? 1 : 2;
  }
  if (const std::size_t beep = text.find("BEEP=");
      beep != std::string::npos && text.size() > beep + 5 && text[beep + 5] == '0') {
    settings.beepEnabled = 0;
  }
  return settings;
}

// The pass is recorded before completion runs, and takeConsole between the two steps splits the
// console output between them. The source is put in the host's files under SourceName, and the
// image is looked up under ImageName afterwards.
void recordRun(std::string_view source, PassRecord& pass, CompletionRecord& completion) {
  Run run;
  pass.source = source;
  run.host.files[SourceName] = pass.source;
  pass.ranToEnd = assembleListed(SourceName, run.host, run.console, run.assembly);
  pass.console = run.takeConsole();
  pass.image = bitLines(run.assembly.image().codes);
  pass.errorCount = run.assembly.counts.errorCount;
  pass.warningCount = run.assembly.counts.warningCount;
  pass.clockSelection = static_cast<int>(run.assembly.settings.clockSelection);
  pass.beepEnabled = run.assembly.settings.beepEnabled ? 1 : 0;

  completion.summarised = completeAssembly(ImageName, run.host, run.console, run.assembly.counts,
                                           run.assembly.image()) == RunFailure::None;
  completion.console = run.takeConsole();
  const auto image = run.host.files.find(ImageName);
  completion.fileExists = image != run.host.files.end();
  completion.fileBytes = completion.fileExists ? image->second : std::string();
}

// Checks run in order: the pass itself, counts, settings, image, listing, listed counts, then each
// slot against the image. The first violation returns.
std::string checkPass(const PassRecord& pass) {
  if (!pass.ranToEnd) {
    return "the pass over bytes in memory failed";
  }
  if (std::string violation = checkCounts(pass); !violation.empty()) {
    return violation;
  }
  if (std::string violation = checkSettings(pass.clockSelection, pass.beepEnabled, pass.source);
      !violation.empty()) {
    return violation;
  }
  std::array<int, ListedSlots> codes{};
  if (std::string violation = decodeImage(pass.image, codes); !violation.empty()) {
    return violation;
  }
  std::array<SlotEntry, ListedSlots> entries{};
  int errorsSeen = 0;
  int warningsSeen = 0;
  if (std::string violation = parseListing(pass.console, entries, errorsSeen, warningsSeen);
      !violation.empty()) {
    return violation;
  }
  if (errorsSeen != pass.errorCount || warningsSeen != pass.warningCount) {
    return "errors listed " + std::to_string(errorsSeen) + " and warnings listed " +
           std::to_string(warningsSeen) + " differ from the counts";
  }
  for (int slot = 0; slot < ListedSlots; ++slot) {
    const auto index = static_cast<std::size_t>(slot);
    if (std::string violation = checkSlot(slot, entries[index], codes[index]); !violation.empty()) {
      return violation;
    }
  }
  return {};
}

// A run with errors must write no file. Otherwise the file has 128 bit lines of 3 bytes (384), one
// #TRUE# line (8), two #FALSE# lines (18) and a beep line (3), which makes 413 bytes.
std::string checkCompletion(const PassRecord& pass, const CompletionRecord& completion) {
  if (!completion.summarised) {
    return "completion into the scratch folder failed";
  }
  if (completion.console != expectedSummary(pass)) {
    return "summary differs from the counts";
  }
  if (pass.errorCount != 0) {
    if (completion.fileExists) {
      return "an image file was written despite errors";
    }
    return {};
  }
  if (!completion.fileExists || completion.fileBytes.size() != 413) {
    return "image file is not 413 bytes";
  }
  const std::string expected = testing::withCrLf(pass.image + expectedSettingLines(pass));
  // The bit lines are compared apart from the rest so that the message says which part differs.
  if (completion.fileBytes.substr(0, 384) != expected.substr(0, 384)) {
    return "image file's bit lines differ from the listed codes";
  }
  if (completion.fileBytes != expected) {
    return "clock and beep lines differ from the directive settings";
  }
  return {};
}

std::string checkAssembly(std::string_view source) {
  PassRecord pass;
  CompletionRecord completion;
  recordRun(source, pass, completion);
  if (std::string violation = checkPass(pass); !violation.empty()) {
    return violation;
  }
  return checkCompletion(pass, completion);
}

std::string checkAssemblyFromFile(std::string_view source) {
  PassRecord pass;
  CompletionRecord completion;
  recordRun(source, pass, completion);
  // Only checkFileRun is applied; checkAssembly checks the in-memory run itself.
  return checkFileRun(pass);
}

std::string checkAssemblyEmbedded(std::string_view source) {
  PassRecord pass;
  CompletionRecord completion;
  recordRun(source, pass, completion);
  return checkEmbedded(pass, completion);
}

// Scans the directive on its own, and checks the settings against expectedDirective. It then
// drains the stream: what remains must end with every delivered byte after the first line feed, so
// the scan may consume at most the first line.
std::string checkDirective(std::string_view source) {
  MemoryByteSource bytes(source);
  SourceStream stream(bytes);
  DirectiveSettings settings;
  readDirective(stream, settings);
  if (std::string violation = checkSettings(static_cast<int>(settings.clockSelection),
                                            settings.beepEnabled ? 1 : 0, source);
      !violation.empty()) {
    return violation;
  }
  // Whatever the scan left unread must still hold every line behind the first.
  std::string unread;
  for (int byte = stream.readByte(); byte != SourceStream::EndOfInput; byte = stream.readByte()) {
    unread.push_back(static_cast<char>(byte));
  }
  const std::string delivered = deliveredBytes(source);
  const std::size_t lineFeed = delivered.find('\n');
  const std::string_view behind = lineFeed == std::string::npos
                                      ? std::string_view()
                                      : std::string_view(delivered).substr(lineFeed + 1);
  if (!std::string_view(unread).ends_with(behind)) {
    return "the directive scan read beyond the first line";
  }
  return {};
}

// Prints the size in full but at most the first 512 bytes in hex, then aborts so that the fuzzer
// keeps the input.
void abortOnViolation(const std::string& violation, std::string_view input) {
  std::fprintf(stderr, "rezaro fuzz: invariant broken: %s\ninput (%zu bytes):", violation.c_str(),
               input.size());
  for (const char c : input.substr(0, 512)) {
    std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
  }
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace rezaro::fuzz
