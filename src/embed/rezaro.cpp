#include "embed/rezaro.h"

#include <cstddef>

#include "diagnostics/messages.h"
#include "driver/command_line.h"
#include "embed/conversions.h"
#include "platform/memory_host.h"

namespace rezaro::embed {

namespace {

// The catalogue text of each diagnostic, in the order of the enum.
constexpr std::array<const ConsoleText*, 9> DiagnosticTexts = {
    &messages::doubleByteCharacter, &messages::invalidInstruction,
    &messages::undefinedMnemonic,   &messages::immediateRequired,
    &messages::nopTakesNoImmediate, &messages::immediateNotFourBinaryDigits,
    &messages::extraStatement,      &messages::nonRegularOperand,
    &messages::nonRegularImmediate,
};

const ConsoleText& textOf(Diagnostic diagnostic) {
  return *DiagnosticTexts.at(static_cast<std::size_t>(diagnostic));
}

// The pass reports only catalogue texts of this table.
Diagnostic diagnosticOf(const ConsoleText* text) {
  std::size_t index = 0;
  while (DiagnosticTexts.at(index) != text) {
    ++index;
  }
  return static_cast<Diagnostic>(index);
}

Failure failureOf(RunFailure failure) {
  switch (failure) {
    case RunFailure::None:
      return Failure::None;
    case RunFailure::Usage:
      return Failure::Usage;
    case RunFailure::SourceNotOpened:
      return Failure::SourceNotOpened;
    case RunFailure::SourceNotRead:
      return Failure::SourceNotRead;
    case RunFailure::NameNotDerivable:
      return Failure::NameNotDerivable;
    case RunFailure::ImageNamesSource:
      return Failure::ImageNamesSource;
    case RunFailure::ImageNotCreated:
      return Failure::ImageNotCreated;
    case RunFailure::ImageNotWritten:
      break;
  }
  return Failure::ImageNotWritten;
}

// What a slot (SlotCount: the extra statement) drew, and where, in order.
void takeDiagnostics(const rezaro::Assembly& assembly, int slot,
                     std::vector<Diagnostic>& diagnostics, std::vector<SourceRange>& subjects) {
  for (const rezaro::Diagnostic& diagnostic : assembly.diagnostics) {
    if (diagnostic.slot == slot) {
      diagnostics.push_back(diagnosticOf(&messageText(diagnostic.message)));
      const SourceSpan& subject = diagnostic.subject;
      subjects.push_back({subject.line, subject.begin, subject.end});
    }
  }
}

void takeListing(const rezaro::Assembly& record, Assembly& assembly) {
  for (int slot = 0; slot < SlotCount; ++slot) {
    const AssembledSlot& assembled = record.slots.at(static_cast<std::size_t>(slot));
    Slot& taken = assembly.slots.at(static_cast<std::size_t>(slot));
    taken.code = assembled.code;
    taken.line = assembled.statement.line;
    taken.statement = std::string(assembled.statement.view());
    takeDiagnostics(record, slot, taken.diagnostics, taken.subjects);
  }
  if (record.extraStatement) {
    std::vector<Diagnostic> diagnostics;
    std::vector<SourceRange> subjects;
    takeDiagnostics(record, SlotCount, diagnostics, subjects);
    assembly.extraStatement =
        ExtraStatement{record.extraStatement->line, diagnostics.back(), subjects.back()};
  }
}

}  // namespace

bool isWarning(Diagnostic diagnostic) {
  return diagnostic == Diagnostic::NonRegularOperand ||
         diagnostic == Diagnostic::NonRegularImmediate;
}

std::string_view japaneseText(Diagnostic diagnostic) { return textOf(diagnostic).readable; }

std::string_view englishText(Diagnostic diagnostic) { return textOf(diagnostic).english; }

Assembly assemble(std::string_view sourceBytes, std::string_view sourceName,
                  std::optional<std::string_view> imageName) {
  MemoryHost host;
  std::vector<std::string> words = {"rezaro", std::string(sourceName)};
  if (const std::string file = MemoryHost::fileName(words[1].c_str()); !file.empty()) {
    host.files[file] = std::string(sourceBytes);
  }
  if (imageName) {
    words.emplace_back(*imageName);
  }
  const RunOutcome outcome = runWords(words, host);
  Assembly assembly;
  assembly.console = std::move(host.consoleBytes);
  assembly.status = outcome.status;
  assembly.failure = failureOf(outcome.failure);
  assembly.settings = settingsOf(outcome.assembly.settings);
  takeListing(outcome.assembly, assembly);
  if (outcome.imageName) {
    assembly.imageName = *outcome.imageName;
    assembly.image = host.files.at(MemoryHost::fileName(outcome.imageName->c_str()));
  }
  return assembly;
}

}  // namespace rezaro::embed
