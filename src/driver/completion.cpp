/*
 * Ends an assembly. When errors were reported, completeAssembly prints the error summary;
 * otherwise it formats the program image, hands it to an ImageWriter and prints either success or
 * the failure message. printFailureMessage takes that message from the run_failure.def table.
 */
#include "driver/completion.h"

#include "assembler/diagnostics.h"
#include "diagnostics/console.h"
#include "diagnostics/messages.h"
#include "image/image_format.h"
#include "listing/listing_printer.h"

namespace rezaro {

namespace {

// NotWritten, and any value not listed, map to ImageNotWritten.
RunFailure failureOf(ImageWriteOutcome outcome) {
  switch (outcome) {
    case ImageWriteOutcome::Written:
      return RunFailure::None;
    case ImageWriteOutcome::NamesSource:
      return RunFailure::ImageNamesSource;
    case ImageWriteOutcome::NotCreated:
      return RunFailure::ImageNotCreated;
    case ImageWriteOutcome::NotWritten:
      break;
  }
  return RunFailure::ImageNotWritten;
}

}  // namespace

void printFailureMessage(Console& console, RunFailure failure, std::string_view subject) {
  static constexpr const ConsoleText* Messages[] = {
#define REZARO_RUN_FAILURE(enumerator, name, message) message,
#include "driver/run_failure.def"
#undef REZARO_RUN_FAILURE
  };
  // The table is indexed by the enumerator's number, so its entries follow run_failure.def's
  // order; a null entry prints nothing.
  if (const ConsoleText* message = Messages[static_cast<std::size_t>(failure)]) {
    console.printWithText(*message, subject);
  }
}

RunFailure completeAssembly(const char* outputName, const ImageWriter& writeImage, Console& console,
                            const DiagnosticCounts& counts, const ProgramImage& program) {
  // With errors the image is never written, yet the returned failure stays None.
  if (counts.errorCount != 0) {
    printErrorSummary(console, counts);
    return RunFailure::None;
  }
  console.print(messages::lineFeed);
  const RunFailure failure = failureOf(writeImage(outputName, formatImage(program).view()));
  if (failure != RunFailure::None) {
    printFailureMessage(console, failure, outputName);
    return failure;
  }
  console.print(messages::assemblySucceeded);
  printSummaryEnd(console, counts);
  return RunFailure::None;
}

ImageWriter imageWriterOf(Host& host) {
  // The writer keeps a reference to host, so host must outlive it.
  return [&host](const char* name, std::string_view bytes) { return host.writeImage(name, bytes); };
}

RunFailure completeAssembly(const char* outputName, Host& host, Console& console,
                            const DiagnosticCounts& counts, const ProgramImage& program) {
  return completeAssembly(outputName, imageWriterOf(host), console, counts, program);
}

}  // namespace rezaro
