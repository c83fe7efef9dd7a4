/*
 * Finishes an assembly: prints the closing summary and, when the pass reported no error, appends
 * the three clock lines and the beep line to the image text, then writes the file through
 * writeImage, which turns each LF into CR LF. The error and warning totals come from the shared
 * Diagnostics counts and are printed to its console.
 */
#include "image/completion.h"

#include "diagnostics/diagnostics.h"
#include "diagnostics/messages.h"
#include "image/image_file.h"
#include "image/image_text.h"
#include "platform/console.h"
#include "platform/host.h"
#include "source/directive_line.h"

namespace rezaro {

namespace {

constexpr const char* beepLineTexts[] = {"0\n", "1\n"};

// The clock lines in the order of the file: each is marked for its selection.
constexpr ClockSelection ClockLines[] = {ClockSelection::Clock1, ClockSelection::Clock10,
                                         ClockSelection::None};

void appendSettingLines(ImageText& image, const DirectiveSettings& directive) {
  for (const ClockSelection line : ClockLines) {
    // Only the line of the chosen setting reads #TRUE#: CLOCK=1 gives #TRUE#, #FALSE#, #FALSE#,
    // and no setting marks the third line.
    image.append(directive.clockSelection == line ? "#TRUE#\n" : "#FALSE#\n");
  }
  image.append(beepLineTexts[directive.beepEnabled ? 1 : 0]);
}

// Writes the image file; returns 0, or 1 after printing why it was not written.
int writeImageFile(const char* outputName, const ImageText& image, Host& host, Console& console) {
  switch (writeImage(host, outputName, image.view())) {
    case ImageWrite::Written:
      return 0;
    case ImageWrite::IsSource:
      console.printWithText(messages::outputIsSource, outputName);
      return 1;
    case ImageWrite::NotOpened:
      console.printWithText(messages::outputNotCreated, outputName);
      return 1;
    case ImageWrite::NotWritten:
      console.printWithText(messages::outputNotWritten, outputName);
      return 1;
  }
  // Reached only for a value outside the four enumerators.
  return 1;
}

}  // namespace

int completeAssembly(const char* outputName, Host& host, Diagnostics& diagnostics,
                     const DirectiveSettings& directive, ImageText& image) {
  Console& console = diagnostics.console;
  const DiagnosticCounts& counts = diagnostics.counts;
  console.print(messages::lineFeed);
  // With errors no file is written, yet 0 is returned: the error total is the report.
  if (counts.errorCount != 0) {
    console.printFormatted(messages::errorTotal, counts.errorCount);
  } else {
    appendSettingLines(image, directive);
    // Returning here skips the warning total and the closing line feed.
    if (writeImageFile(outputName, image, host, console) != 0) {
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
