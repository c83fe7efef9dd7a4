/*
 * Assembles a source in one pass: it reads the directive line, rewinds the source, then reads and
 * encodes one statement per slot and one more, which must be NOP. Diagnostics gather in a
 * Diagnostics whose listener is the observer. After each step syncDiagnostics copies the new ones
 * into the Assembly before the observer hears of that step, so what it is told matches the record.
 * replayAssembly tells the same steps again from a finished record.
 */
#include "assembler/assembly.h"

#include <algorithm>
#include <cstddef>

#include "encoding/statement_encoder.h"
#include "source/source_stream.h"

namespace rezaro {

namespace {

// One run of the assembler over a source.
class Assembler {
 public:
  Assembler(ByteSource& bytes, AssemblyObserver* observer) : source_(bytes), observer_(observer) {
    diagnostics_.listener = observer;
  }

  Assembly run() {
    readDirective(source_, assembly_.settings);
    // When the source cannot go back after the directive, no statement is read and the observer is
    // told nothing.
    if (!source_.rewind()) {
      assembly_.read = SourceRead::NotReadAgain;
      return finish();
    }
    tell([](AssemblyObserver& observer) { observer.listingStarts(); });
    StatementText text;
    for (int slot = 0; slot < SlotCount; ++slot) {
      assembleSlot(slot, text);
    }
    readExtraStatement(text);
    // A failed read is recorded only after every slot was filled, so the slots keep what was read.
    if (source_.readFailed()) {
      assembly_.read = SourceRead::Failed;
    }
    return finish();
  }

 private:
  template <typename Step>
  void tell(Step step) {
    if (observer_ != nullptr) {
      step(*observer_);
    }
  }

  void assembleSlot(int slot, StatementText& text) {
    diagnostics_.slot = slot;
    tell([slot](AssemblyObserver& observer) { observer.slotStarts(slot); });
    readStatement(text, source_, diagnostics_);
    const auto code = static_cast<std::uint8_t>(encodeStatement(text, diagnostics_));
    assembly_.slots[static_cast<std::size_t>(slot)] = {code, text};
    syncDiagnostics();
    tell([this, slot](AssemblyObserver& observer) { observer.slotAssembled(assembly_, slot); });
  }

  // A seventeenth statement is an error; so is whatever the reader rejects there.
  void readExtraStatement(StatementText& text) {
    diagnostics_.slot = SlotCount;
    // Any error added while this statement is read, not only the extra-statement one, keeps its
    // text in the record.
    const auto errorsBefore = diagnostics_.counts.errorCount;
    readStatement(text, source_, diagnostics_);
    if (text.view() != "NOP") {
      reportError(diagnostics_, MessageId::extraStatement, text.span(0, text.view().size()));
    }
    if (diagnostics_.counts.errorCount != errorsBefore) {
      assembly_.extraStatement = text;
    }
    syncDiagnostics();
    tell([this](AssemblyObserver& observer) { observer.extraStatementRead(assembly_); });
  }

  // Diagnostics are only ever added: the record takes the new ones.
  void syncDiagnostics() {
    // found only grows, so the record's size is the count already copied; with 3 copied of 5
    // found, the last 2 are appended.
    const auto& found = diagnostics_.found;
    assembly_.diagnostics.insert(
        assembly_.diagnostics.end(),
        found.begin() + static_cast<std::ptrdiff_t>(assembly_.diagnostics.size()), found.end());
    assembly_.counts = diagnostics_.counts;
  }

  Assembly finish() {
    syncDiagnostics();
    return std::move(assembly_);
  }

  SourceStream source_;
  AssemblyObserver* observer_;
  Diagnostics diagnostics_;
  Assembly assembly_;
};

}  // namespace

bool Assembly::drewError(int slot) const {
  return std::any_of(diagnostics.begin(), diagnostics.end(), [slot](const Diagnostic& found) {
    return found.slot == slot && found.severity == Severity::Error;
  });
}

ProgramImage Assembly::image() const {
  ProgramImage image;
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    image.codes[slot] = slots[slot].code;
  }
  image.settings = settings;
  return image;
}

Assembly assemble(ByteSource& source, AssemblyObserver* observer) {
  return Assembler(source, observer).run();
}

Assembly assemble(std::string_view bytes) {
  MemoryByteSource source(bytes);
  return assemble(source);
}

void replayAssembly(const Assembly& assembly, AssemblyObserver& observer) {
  // Matches run(), which tells nothing when the source was not read again.
  if (assembly.read == SourceRead::NotReadAgain) {
    return;
  }
  observer.listingStarts();
  // One pass beyond the last slot stands for the extra statement, which gets its diagnostics and
  // extraStatementRead but no slotStarts.
  for (int slot = 0; slot <= SlotCount; ++slot) {
    if (slot < SlotCount) {
      observer.slotStarts(slot);
    }
    for (const Diagnostic& diagnostic : assembly.diagnostics) {
      if (diagnostic.slot == slot) {
        observer.diagnosed(diagnostic);
      }
    }
    if (slot < SlotCount) {
      observer.slotAssembled(assembly, slot);
    } else {
      observer.extraStatementRead(assembly);
    }
  }
}

}  // namespace rezaro
