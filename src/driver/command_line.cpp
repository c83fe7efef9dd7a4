#include "driver/command_line.h"

#include <cstring>

#include "diagnostics/messages.h"
#include "driver/assembly_pass.h"
#include "image/completion.h"
#include "platform/console.h"
#include "source/byte_classes.h"

namespace rezaro {

namespace {

constexpr const char* VersionText = "1.0";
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

}  // namespace

void printBanner(Console& console) {
  console.printWithText(messages::bannerTitle, VersionText);
  console.print(messages::bannerNotice);
  console.print(messages::lineFeed);
}

int printUsage(Console& console) {
  for (const char* line : {messages::usageFormat, messages::lineFeed, messages::usageSource,
                           messages::usageDestination, messages::lineFeed,
                           messages::usageExactNames, messages::usageDestinationRequired}) {
    console.print(line);
  }
  return UsageExitStatus;
}

int deriveOutputName(char* name, Console& console) {
  const std::size_t length = std::strlen(name);
  if (length < ExtensionLength || !endsInSourceExtension(name, length)) {
    console.print(messages::outputNameNotDerived);
    return 1;
  }
  std::memcpy(name + length - ExtensionLength, ".zir", ExtensionLength);
  return 0;
}

int runAssembler(int argumentCount, char** arguments, Console& console) {
  printBanner(console);
  if (argumentCount < 2 || argumentCount > 3 || isHelpSwitch(arguments[1])) {
    return printUsage(console);
  }
  char* src = arguments[1];
  AssemblyState state{Diagnostics{console, {}}, {}, {}};
  if (assembleSource(src, state) != 0) {
    return printUsage(console);
  }
  const bool destGiven = argumentCount == 3;
  if (!destGiven && deriveOutputName(src, console) != 0) {
    return printUsage(console);
  }
  const char* outputName = destGiven ? arguments[2] : src;
  if (completeAssembly(outputName, state.diagnostics, state.directive, state.image) != 0) {
    return printUsage(console);
  }
  return state.diagnostics.counts.errorCount;
}

}  // namespace rezaro
