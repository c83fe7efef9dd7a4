#include "driver/completion.h"

#include "assembler/diagnostics.h"
#include "diagnostics/console.h"
#include "diagnostics/messages.h"
#include "image/image_format.h"
#include "listing/listing_printer.h"
#include "platform/host.h"

namespace rezaro {

namespace {

// Writes the image file; returns None, or after printing why, the reason it
// was not written.
RunFailure writeImageFile(const char* outputName, const ProgramImage& program, Host& host,
                          Console& console) {
  switch (host.writeImage(outputName, formatImage(program).view())) {
    case ImageWriteOutcome::Written:
      return RunFailure::None;
    case ImageWriteOutcome::NamesSource:
      console.printWithText(messages::outputIsSource, outputName);
      return RunFailure::ImageNamesSource;
    case ImageWriteOutcome::NotCreated:
      console.printWithText(messages::outputNotCreated, outputName);
      return RunFailure::ImageNotCreated;
    case ImageWriteOutcome::NotWritten:
      break;
  }
  console.printWithText(messages::outputNotWritten, outputName);
  return RunFailure::ImageNotWritten;
}

}  // namespace

RunFailure completeAssembly(const char* outputName, Host& host, Console& console,
                            const DiagnosticCounts& counts, const ProgramImage& program) {
  if (counts.errorCount != 0) {
    printErrorSummary(console, counts);
    return RunFailure::None;
  }
  console.print(messages::lineFeed);
  if (const RunFailure failure = writeImageFile(outputName, program, host, console);
      failure != RunFailure::None) {
    return failure;
  }
  console.print(messages::assemblySucceeded);
  printSummaryEnd(console, counts);
  return RunFailure::None;
}

}  // namespace rezaro
