#include "driver/completion.h"

#include "diagnostics/console.h"
#include "diagnostics/diagnostics.h"
#include "diagnostics/messages.h"
#include "image/image_format.h"
#include "platform/host.h"

namespace rezaro {

namespace {

// Writes the image file; returns 0, or 1 after printing why it was not written.
int writeImageFile(const char* outputName, const ProgramImage& program, Host& host,
                   Console& console) {
  switch (host.writeImage(outputName, formatImage(program).view())) {
    case ImageWriteOutcome::Written:
      return 0;
    case ImageWriteOutcome::NamesSource:
      console.printWithText(messages::outputIsSource, outputName);
      return 1;
    case ImageWriteOutcome::NotCreated:
      console.printWithText(messages::outputNotCreated, outputName);
      return 1;
    case ImageWriteOutcome::NotWritten:
      console.printWithText(messages::outputNotWritten, outputName);
      return 1;
  }
  return 1;
}

}  // namespace

int completeAssembly(const char* outputName, Host& host, Diagnostics& diagnostics,
                     const ProgramImage& program) {
  Console& console = diagnostics.console;
  const DiagnosticCounts& counts = diagnostics.counts;
  console.print(messages::lineFeed);
  if (counts.errorCount != 0) {
    console.printFormatted(messages::errorTotal, counts.errorCount);
  } else {
    if (writeImageFile(outputName, program, host, console) != 0) {
      return 1;
    }
    console.print(messages::assemblySucceeded);
  }
  if (counts.warningCount != 0) {
    console.printFormatted(messages::warningTotal, counts.warningCount);
  }
  console.print(messages::lineFeed);
  return 0;
}

}  // namespace rezaro
