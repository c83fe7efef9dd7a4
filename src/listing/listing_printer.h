#pragma once

#include <string_view>

#include "assembler/assembly.h"

namespace rezaro {

class Console;

// The banner that every run of rezaro starts with.
void printBanner(Console& console);

// The usage text that a run that cannot go on ends with.
void printUsage(Console& console);

// Prints the listing of an assembly as rezaro shows it: the header, each
// slot's entry with its diagnostics, its code and, on a terminal, the source
// line it stands on. As an observer it prints each step as the assembly
// takes it; replayAssembly() prints a finished record the same way.
class ListingPrinter final : public AssemblyObserver {
 public:
  ListingPrinter(Console& console, std::string_view sourceName)
      : console_(console), sourceName_(sourceName) {}

  void listingStarts() override;
  void slotStarts(int slot) override;
  void diagnosed(const Diagnostic& diagnostic) override;
  void slotAssembled(const Assembly& assembly, int slot) override;
  void extraStatementRead(const Assembly& assembly) override;

 private:
  void printSourceLine(const StatementText& statement);

  Console& console_;
  std::string_view sourceName_;
};

// Prints "エラー：<message>  ", leaving the line open, or "警告：<message>",
// ending the line and indenting under the listing prefix.
void printDiagnostic(Console& console, const Diagnostic& diagnostic);

// The summary behind the listing of an assembly that drew errors.
void printErrorSummary(Console& console, const DiagnosticCounts& counts);

// The summary's end: the warnings, if any, and a blank line.
void printSummaryEnd(Console& console, const DiagnosticCounts& counts);

// What rezaro prints for a source with errors: the banner, the listing and
// the summary.
void printFailedAssembly(Console& console, const Assembly& assembly, std::string_view sourceName);

// Prints why the source was not read whole, if it was not; true then.
bool printReadFailure(Console& console, SourceRead read, std::string_view sourceName);

}  // namespace rezaro
