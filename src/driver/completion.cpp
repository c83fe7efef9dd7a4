#include "driver/completion.h"

#include "diagnostics/console.h"
#include "diagnostics/diagnostics.h"
#include "diagnostics/messages.h"
#include "image/image_format.h"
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

RunFailure completeAssembly(const char* outputName, Host& host, Diagnostics& diagnostics,
                            const ProgramImage& program) {
  Console& console = diagnostics.console;
  const DiagnosticCounts& counts = diagnostics.counts;
  console.print(messages::lineFeed);
  if (counts.errorCount != 0) {
    console.printFormatted(messages::errorTotal, counts.errorCount);
  } else {
    if (const RunFailure failure = writeImageFile(outputName, program, host, console);
        failure != RunFailure::None) {
      return failure;
    }
    console.print(messages::assemblySucceeded);
  }
  if (counts.warningCount != 0) {
    console.printFormatted(messages::warningTotal, counts.warningCount);
  }
  console.print(messages::lineFeed);
  return RunFailure::None;
}

}  // namespace rezaro
