#include "driver/command_line.h"

#include <cstring>

#include "diagnostics/console.h"
#include "diagnostics/messages.h"
#include "driver/assembly_pass.h"
#include "driver/completion.h"
#include "driver/version.h"
#include "platform/host.h"
#include "source/byte_classes.h"

namespace rezaro {

namespace {

constexpr std::size_t ExtensionLength = 4;

bool isHelpSwitch(const char* argument) {
  return std::strcmp(argument, "/?") == 0 || std::strcmp(argument, "-?") == 0;
}

bool endsInSourceExtension(const char* name, std::size_t length) {
  const char* extension = name + length - ExtensionLength;
  for (std::size_t i = 0; i < ExtensionLength; ++i) {
    if (toUpperAscii(extension[i]) != ".ASM"[i]) {
      return false;
    }
  }
  return true;
}

void printBanner(Console& console) {
  console.printWithText(messages::bannerTitle, VersionText);
  console.print(messages::bannerNotice);
  console.print(messages::lineFeed);
}

int printUsage(Console& console) {
  for (const ConsoleText* line :
       {&messages::usageFormat, &messages::lineFeed, &messages::usageSource,
        &messages::usageDestination, &messages::lineFeed, &messages::usageExactNames,
        &messages::usageDestinationRequired}) {
    console.print(*line);
  }
  return UsageExitStatus;
}

}  // namespace

int deriveOutputName(char* name, Console& console) {
  const std::size_t length = std::strlen(name);
  if (length < ExtensionLength || !endsInSourceExtension(name, length)) {
    console.print(messages::outputNameNotDerived);
    return 1;
  }
  std::memcpy(name + length - ExtensionLength, ".zir", ExtensionLength);
  return 0;
}

namespace {

// The run after the banner, printing into `console`.
int runCommandLine(int argumentCount, char** arguments, Host& host, Console& console,
                   ListingRecord* listing) {
  if (argumentCount < 2 || argumentCount > 3 || isHelpSwitch(arguments[1])) {
    return printUsage(console);
  }
  char* src = arguments[1];
  AssemblyState state{Diagnostics{console, {}}, {}, {}};
  const int passResult = assembleSource(src, host, state);
  if (listing != nullptr) {
    *listing = state.listing;
  }
  if (passResult != 0) {
    return printUsage(console);
  }
  const bool destGiven = argumentCount == 3;
  if (!destGiven && deriveOutputName(src, console) != 0) {
    return printUsage(console);
  }
  // Derived in place: the source name's own text now names the image.
  const char* outputName = destGiven ? arguments[2] : src;
  if (completeAssembly(outputName, host, state.diagnostics, state.program) != 0) {
    return printUsage(console);
  }
  return state.diagnostics.counts.errorCount;
}

}  // namespace

int runAssembler(int argumentCount, char** arguments, Host& host, ListingRecord* listing) {
  Console console(host.console());
  printBanner(console);
  return runCommandLine(argumentCount, arguments, host, console, listing);
}

}  // namespace rezaro
