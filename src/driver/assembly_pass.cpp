#include "driver/assembly_pass.h"

#include "diagnostics/console.h"
#include "diagnostics/messages.h"
#include "encoding/statement_encoder.h"
#include "source/source_stream.h"
#include "source/statement_reader.h"

namespace rezaro {

namespace {

void assembleSlot(int slot, SourceStream& source, StatementText& text, AssemblyState& state) {
  Diagnostics& diagnostics = state.diagnostics;
  const DiagnosticCounts before = diagnostics.counts;
  diagnostics.console.printFormatted(messages::slotPrefix, slot);
  readStatement(text, source, diagnostics);
  const int code = encodeStatement(text.view(), diagnostics);
  state.program.codes[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(code);
  const bool error = diagnostics.counts.errorCount != before.errorCount;
  if (!error) {
    diagnostics.console.printFormatted(messages::codeEntry, code, text.characters);
  }
  state.listing.slots[static_cast<std::size_t>(slot)] = {
      code, error, diagnostics.counts.warningCount != before.warningCount, text.line};
}

}  // namespace

int assembleSource(const char* src, Host& host, AssemblyState& state) {
  Diagnostics& diagnostics = state.diagnostics;
  SourceStream source(host);
  if (!source.open(src)) {
    diagnostics.console.printWithText(messages::sourceNotOpened, src);
    return 1;
  }
  readDirective(source, state.program.settings);
  if (!source.rewind()) {
    // Said before the listing, which would otherwise show an empty program.
    diagnostics.console.printWithText(messages::sourceNotReadAgain, src);
    return 1;
  }
  diagnostics.console.printWithText(messages::listingHeader, src);
  StatementText text;
  for (int slot = 0; slot < SlotCount; ++slot) {
    assembleSlot(slot, source, text, state);
  }
  const auto errorsBefore = diagnostics.counts.errorCount;
  readStatement(text, source, diagnostics);
  if (text.view() != "NOP") {
    reportError(diagnostics, messages::extraStatement);
  }
  if (diagnostics.counts.errorCount != errorsBefore) {
    state.listing.extraStatementLine = text.line;
  }
  // A read error would make this the image of a truncated program.
  if (source.readFailed()) {
    diagnostics.console.printWithText(messages::sourceNotRead, src);
    return 1;
  }
  return 0;
}

}  // namespace rezaro
