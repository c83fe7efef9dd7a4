#include "embed/rezaro.h"

#include <cstddef>

#include "assembler/diagnostics.h"

#include "diagnostics/messages.h"
#include "driver/command_line.h"
#include "embed/conversions.h"
#include "platform/memory_host.h"

namespace rezaro::embed {

namespace {

const ConsoleText& textOf(Diagnostic diagnostic) {
  switch (diagnostic) {
#define REZARO_DIAGNOSTIC(enumerator, message, severity) \
  case Diagnostic::enumerator:                           \
    return messages::message;
#include "assembler/statement_diagnostics.def"
#undef REZARO_DIAGNOSTIC
  }
  return messages::undefinedMnemonic;
}

// The pass reports only catalogue texts that a statement can draw.
Diagnostic diagnosticOf(MessageId message) {
#define REZARO_DIAGNOSTIC(enumerator, name, severity) \
  if (message == MessageId::name) {                   \
    return Diagnostic::enumerator;                    \
  }
#include "assembler/statement_diagnostics.def"
#undef REZARO_DIAGNOSTIC
  return Diagnostic::UndefinedMnemonic;
}

// What a slot (SlotCount: the extra statement) drew, and where, in order.
void takeDiagnostics(const rezaro::Assembly& assembly, int slot,
                     std::vector<Diagnostic>& diagnostics, std::vector<SourceRange>& subjects) {
  for (const rezaro::Diagnostic& diagnostic : assembly.diagnostics) {
    if (diagnostic.slot == slot) {
      diagnostics.push_back(diagnosticOf(diagnostic.message));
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
  constexpr bool Warnings[] = {
#define REZARO_DIAGNOSTIC(enumerator, message, severity) Severity::severity == Severity::Warning,
#include "assembler/statement_diagnostics.def"
#undef REZARO_DIAGNOSTIC
  };
  return Warnings[static_cast<std::size_t>(diagnostic)];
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
  assembly.failure = static_cast<Failure>(outcome.failure);  // one table: see names.cpp
  if (outcome.failure != RunFailure::None) {
    assembly.failureSubject = outcome.failureSubject;
  }
  assembly.settings = settingsOf(outcome.assembly.settings);
  takeListing(outcome.assembly, assembly);
  if (outcome.imageName) {
    assembly.imageName = *outcome.imageName;
    assembly.image = host.files.at(MemoryHost::fileName(outcome.imageName->c_str()));
  }
  return assembly;
}

}  // namespace rezaro::embed
