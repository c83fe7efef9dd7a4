/*
 * Prints the assembler's console texts: the banner, the usage, diagnostics, totals and the
 * listing. ListingPrinter builds the listing as replayAssembly calls it for each event: the
 * listing header, each slot's prefix, its diagnostics, its code entry and source line, then any
 * extra statement. printFailedAssembly runs that replay after the banner and closes with the error
 * summary.
 */
#include "listing/listing_printer.h"

#include <cstddef>

#include "diagnostics/console.h"
#include "diagnostics/messages.h"
#include "diagnostics/version.h"

namespace rezaro {

void printBanner(Console& console) {
  console.printWithText(messages::bannerTitle, VersionText);
  console.print(messages::bannerNotice);
  console.print(messages::lineFeed);
}

void printUsage(Console& console) {
  // The two lineFeed entries put blank lines between the usage's three groups.
  for (const ConsoleText* line :
       {&messages::usageFormat, &messages::lineFeed, &messages::usageSource,
        &messages::usageDestination, &messages::lineFeed, &messages::usageExactNames,
        &messages::usageDestinationRequired}) {
    console.print(*line);
  }
}

void ListingPrinter::listingStarts() {
  console_.printWithText(messages::listingHeader, sourceName_);
}

void ListingPrinter::slotStarts(int slot) { console_.printFormatted(messages::slotPrefix, slot); }

void ListingPrinter::diagnosed(const Diagnostic& diagnostic) {
  printDiagnostic(console_, diagnostic);
}

void ListingPrinter::slotAssembled(const Assembly& assembly, int slot) {
  const AssembledSlot& assembled = assembly.slots[static_cast<std::size_t>(slot)];
  // A slot whose statement drew an error shows no code entry, only its source line.
  if (!assembly.drewError(slot)) {
    console_.printFormatted(messages::codeEntry, assembled.code, assembled.statement.characters);
  }
  printSourceLine(assembled.statement);
}

void ListingPrinter::extraStatementRead(const Assembly& assembly) {
  if (assembly.extraStatement) {
    printSourceLine(*assembly.extraStatement);
  }
}

// On a terminal each entry ends with the source line of its statement, if any.
void ListingPrinter::printSourceLine(const StatementText& statement) {
  // A statement line of 0 prints no source line.
  if (statement.line != 0) {
    console_.printSourceLine(sourceName_, statement.line);
  }
}

void printDiagnostic(Console& console, const Diagnostic& diagnostic) {
  const ConsoleText& format =
      diagnostic.severity == Severity::Error ? messages::errorFormat : messages::warningFormat;
  console.printWithText(format, messageText(diagnostic.message));
}

void printErrorSummary(Console& console, const DiagnosticCounts& counts) {
  console.print(messages::lineFeed);
  console.printFormatted(messages::errorTotal, counts.errorCount);
  printSummaryEnd(console, counts);
}

// This is the shared tail of the summaries: the warning total only when warnings were counted,
// then one line feed.
void printSummaryEnd(Console& console, const DiagnosticCounts& counts) {
  if (counts.warningCount != 0) {
    console.printFormatted(messages::warningTotal, counts.warningCount);
  }
  console.print(messages::lineFeed);
}

void printFailedAssembly(Console& console, const Assembly& assembly, std::string_view sourceName) {
  printBanner(console);
  ListingPrinter printer(console, sourceName);
  replayAssembly(assembly, printer);
  printErrorSummary(console, assembly.counts);
}

// Returns true when a failure was printed and the caller should not go on; false only for a whole
// read.
bool printReadFailure(Console& console, SourceRead read, std::string_view sourceName) {
  switch (read) {
    case SourceRead::Whole:
      return false;
    case SourceRead::NotReadAgain:
      // Said before the listing, which would otherwise show an empty program.
      console.printWithText(messages::sourceNotReadAgain, sourceName);
      return true;
    case SourceRead::Failed:
      // Failed falls through to the shared message after the switch, as would any value outside
      // the enumerators.
      break;
  }
  // A read error would make this the image of a truncated program.
  console.printWithText(messages::sourceNotRead, sourceName);
  return true;
}

}  // namespace rezaro
