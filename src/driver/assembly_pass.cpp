#include "driver/assembly_pass.h"

#include "diagnostics/console.h"
#include "diagnostics/messages.h"
#include "encoding/statement_encoder.h"
#include "source/source_stream.h"
#include "source/statement_reader.h"

namespace rezaro {

namespace {

// What the slot's messages were, judged by the counts before it.
const ConsoleText* reportedSince(std::int32_t before, std::int32_t now, const ConsoleText* last) {
  return now != before ? last : nullptr;
}

// On a terminal each entry ends with the source line of its statement, if any.
void printSourceLine(Console& console, const char* src, const StatementText& text) {
  if (text.line != 0) {
    console.printSourceLine(src, text.line);
  }
}

void assembleSlot(int slot, const char* src, SourceStream& source, StatementText& text,
                  AssemblyState& state) {
  Diagnostics& diagnostics = state.diagnostics;
  const DiagnosticCounts before = diagnostics.counts;
  diagnostics.console.printFormatted(messages::slotPrefix, slot);
  readStatement(text, source, diagnostics);
  const auto code = static_cast<std::uint8_t>(encodeStatement(text.view(), diagnostics));
  const auto index = static_cast<std::size_t>(slot);
  state.program.codes[index] = code;
  SlotRecord& record = state.listing.slots[index];
  record = {
      code, text,
      reportedSince(before.warningCount, diagnostics.counts.warningCount, diagnostics.lastWarning),
      reportedSince(before.errorCount, diagnostics.counts.errorCount, diagnostics.lastError)};
  if (record.error == nullptr) {
    diagnostics.console.printFormatted(messages::codeEntry, code, text.characters);
  }
  printSourceLine(diagnostics.console, src, text);
}

// A seventeenth statement is an error; so is whatever the reader rejects there.
void checkForExtraStatement(const char* src, SourceStream& source, StatementText& text,
                            AssemblyState& state) {
  Diagnostics& diagnostics = state.diagnostics;
  const auto errorsBefore = diagnostics.counts.errorCount;
  readStatement(text, source, diagnostics);
  if (text.view() != "NOP") {
    reportError(diagnostics, messages::extraStatement);
  }
  if (diagnostics.counts.errorCount != errorsBefore) {
    state.listing.extraStatement = ExtraStatementRecord{text.line, diagnostics.lastError};
    printSourceLine(diagnostics.console, src, text);
  }
}

}  // namespace

PassResult assembleSource(const char* src, Host& host, AssemblyState& state) {
  Console& console = state.diagnostics.console;
  SourceStream source(host);
  if (!source.open(src)) {
    console.printWithText(messages::sourceNotOpened, src);
    return PassResult::SourceNotOpened;
  }
  readDirective(source, state.program.settings);
  if (!source.rewind()) {
    // Said before the listing, which would otherwise show an empty program.
    console.printWithText(messages::sourceNotReadAgain, src);
    return PassResult::SourceNotRead;
  }
  console.printWithText(messages::listingHeader, src);
  StatementText text;
  for (int slot = 0; slot < SlotCount; ++slot) {
    assembleSlot(slot, src, source, text, state);
  }
  checkForExtraStatement(src, source, text, state);
  // A read error would make this the image of a truncated program.
  if (source.readFailed()) {
    console.printWithText(messages::sourceNotRead, src);
    return PassResult::SourceNotRead;
  }
  return PassResult::Ran;
}

}  // namespace rezaro
