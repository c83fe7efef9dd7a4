#include "driver/assembly_pass.h"

#include "diagnostics/messages.h"
#include "encoding/statement_encoder.h"
#include "platform/console.h"
#include "platform/source_stream.h"
#include "source/statement_reader.h"

namespace rezaro {

namespace {

void assembleSlot(int slot, SourceStream& source, StatementText& text, AssemblyState& state) {
  Diagnostics& diagnostics = state.diagnostics;
  const auto errorsBefore = diagnostics.counts.errorCount;
  diagnostics.console.printFormatted(messages::slotPrefix, slot);
  readStatement(text, source, diagnostics);
  const int code = encodeStatement(text.view(), diagnostics);
  appendCodeBits(state.image, code);
  if (diagnostics.counts.errorCount == errorsBefore) {
    diagnostics.console.printFormatted(messages::codeEntry, code, text.characters);
  }
}

}  // namespace

int assembleSource(const char* src, AssemblyState& state) {
  SourceStream source;
  if (!source.open(src)) {
    state.diagnostics.console.printWithText(messages::sourceNotOpened, src);
    return 1;
  }
  return assembleStream(src, source, state);
}

int assembleStream(const char* src, SourceStream& source, AssemblyState& state) {
  Diagnostics& diagnostics = state.diagnostics;
  readDirective(source, state.directive);
  source.rewind();
  diagnostics.console.printWithText(messages::listingHeader, src);
  StatementText text;
  for (int slot = 0; slot < SlotCount; ++slot) {
    assembleSlot(slot, source, text, state);
  }
  readStatement(text, source, diagnostics);
  if (text.view() != "NOP") {
    reportError(diagnostics, messages::extraStatement);
  }
  // A read error would make this the image of a truncated program.
  if (source.readFailed()) {
    diagnostics.console.printWithText(messages::sourceNotRead, src);
    return 1;
  }
  return 0;
}

}  // namespace rezaro
