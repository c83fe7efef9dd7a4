/*
 * Runs the assembler once on source bytes held in memory and returns its console output, exit
 * status, settings, slot listing and any image as the embedding API's Assembly. assemble turns the
 * names into a command line, prints through a Console that writes into a KeptOutput, and hands the
 * work to assembleInFolder. That function assembles from a MemoryByteSource and gives
 * closeAssembly an image writer that keeps the bytes instead of creating a file. takeListing then
 * copies each slot's code, statement and diagnostics. The diagnostic helpers all expand
 * statement_diagnostics.def, so they share the order of the Diagnostic enumeration.
 */
#include "embed/rezaro.h"

#include <cstddef>

#include "assembler/diagnostics.h"

#include "diagnostics/console.h"
#include "diagnostics/messages.h"
#include "driver/command_line.h"
#include "embed/conversions.h"
#include "embed/kept_output.h"
#include "listing/listing_printer.h"
#include "platform/folder_names.h"
#include "source/byte_source.h"

namespace rezaro::embed {

namespace {

// Each .def entry becomes one case returning its catalogue text. The return after the switch is
// reached only for a value outside the enumeration, which falls back to the undefinedMnemonic
// text.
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
// Tests the message against every .def entry in turn, so the first entry naming that catalogue
// text wins.
#define REZARO_DIAGNOSTIC(enumerator, name, severity) \
  if (message == MessageId::name) {                   \
    return Diagnostic::enumerator;                    \
  }
#include "assembler/statement_diagnostics.def"
#undef REZARO_DIAGNOSTIC
  // Reached for a catalogue message that no .def entry names.
  return Diagnostic::UndefinedMnemonic;
}

// What a slot (SlotCount: the extra statement) drew, and where, in order.
void takeDiagnostics(const rezaro::Assembly& assembly, int slot,
                     std::vector<Diagnostic>& diagnostics, std::vector<SourceRange>& subjects) {
  // Scans every diagnostic of the assembly and keeps those of this slot in the order recorded.
  // Each match adds one entry to both vectors, so index i of subjects locates index i of
  // diagnostics.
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
  // Diagnostics recorded under slot SlotCount belong to the statement behind slot 15. Of these,
  // only the last one drawn and its subject are kept.
  if (record.extraStatement) {
    std::vector<Diagnostic> diagnostics;
    std::vector<SourceRange> subjects;
    takeDiagnostics(record, SlotCount, diagnostics, subjects);
    assembly.extraStatement =
        ExtraStatement{record.extraStatement->line, diagnostics.back(), subjects.back()};
  }
}

// A word as a command line holds it: up to its first NUL.
std::string_view asArgument(std::string_view word) { return word.substr(0, word.find('\0')); }

// The run after the banner, in a folder that holds only the source: an image
// name that leaves it, or whose folder the source is not in, cannot be
// created, and one that names the source is refused.
RunFailure assembleInFolder(std::string_view sourceBytes, const AssemblerNames& names,
                            Console& console, AssemblerOutcome& outcome,
                            std::optional<std::string>& image) {
  // Set before anything can fail, so a source that cannot be opened is the subject its message
  // names.
  outcome.failureSubject = names.source;
  const std::string sourceFile = fileInFolder(names.source);
  // An empty result means the name gives no file in the folder, and the run ends as
  // SourceNotOpened without assembling.
  if (sourceFile.empty()) {
    printFailureMessage(console, RunFailure::SourceNotOpened, names.source);
    return RunFailure::SourceNotOpened;
  }
  MemoryByteSource source(sourceBytes);
  outcome.assembly = assembleListing(source, console, names.source);
  return closeAssembly(names, console, outcome,
                       [&sourceFile, &image](const char* name, std::string_view bytes) {
                         const std::string file = fileInFolder(name);
                         // Comparing with the source comes first, so a name that resolves to the
                         // source is refused as NamesSource even though it lies in the source's
                         // folder.
                         if (file == sourceFile) {
                           return ImageWriteOutcome::NamesSource;
                         }
                         if (file.empty() || !folderHolds(file, sourceFile)) {
                           return ImageWriteOutcome::NotCreated;
                         }
                         // The bytes are kept in `image` rather than written, which is what lets
                         // assemble return them.
                         image = std::string(bytes);
                         return ImageWriteOutcome::Written;
                       });
}

}  // namespace

bool isWarning(Diagnostic diagnostic) {
  // One bool per .def entry in enumeration order, true where the entry's severity is Warning, so a
  // Diagnostic's underlying value indexes it directly.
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
  // Each name is cut at its first NUL, as a C command line would hold it. For example, "a.asm\0x"
  // becomes "a.asm".
  std::vector<std::string_view> arguments = {asArgument(sourceName)};
  if (imageName) {
    arguments.push_back(asArgument(*imageName));
  }
  KeptOutput output;
  AssemblerOutcome outcome;
  std::optional<std::string> image;
  {
    // The Console lives only in this block, so it is gone before output.bytes is moved into the
    // result.
    Console console(output);
    printBanner(console);
    if (const std::optional<AssemblerNames> names = readCommandLine(arguments)) {
      outcome.failure = assembleInFolder(sourceBytes, *names, console, outcome, image);
    } else {
      outcome.failure = RunFailure::Usage;
    }
    printUsageAfterFailure(console, outcome);
  }
  Assembly assembly;
  assembly.console = std::move(output.bytes);
  assembly.status = outcome.status;
  assembly.failure = static_cast<Failure>(outcome.failure);  // one table: see names.cpp
  // assembleInFolder fills failureSubject even on success, so it is copied only when the run
  // failed.
  if (outcome.failure != RunFailure::None) {
    assembly.failureSubject = outcome.failureSubject;
  }
  // Settings and listing are taken on every path, failures included, from whatever
  // outcome.assembly holds.
  assembly.settings = settingsOf(outcome.assembly.settings);
  takeListing(outcome.assembly, assembly);
  // The name is kept whenever the run named an image. The bytes stay empty when the writer refused
  // it or never ran.
  if (outcome.imageName) {
    assembly.imageName = *outcome.imageName;
    assembly.image = std::move(image);
  }
  return assembly;
}

}  // namespace rezaro::embed
