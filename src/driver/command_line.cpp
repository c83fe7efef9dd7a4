#include "driver/command_line.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "diagnostics/console.h"
#include "diagnostics/messages.h"
#include "driver/completion.h"
#include "listing/listing_printer.h"
#include "source/byte_classes.h"
#include "source/host_source.h"

namespace rezaro {

namespace {

constexpr std::size_t ExtensionLength = 4;

bool isHelpSwitch(const char* argument) {
  return std::strcmp(argument, "/?") == 0 || std::strcmp(argument, "-?") == 0;
}

bool endsInSourceExtension(std::string_view name) {
  if (name.size() < ExtensionLength) {
    return false;
  }
  const std::string_view extension = name.substr(name.size() - ExtensionLength);
  for (std::size_t i = 0; i < ExtensionLength; ++i) {
    if (toUpperAscii(extension[i]) != ".ASM"[i]) {
      return false;
    }
  }
  return true;
}

// The image name: given, or derived from the source name into a copy of it.
std::optional<std::string> settleImageName(int argumentCount, const char* const* arguments,
                                           Console& console) {
  if (argumentCount == 3) {
    return arguments[2];
  }
  std::string name = arguments[1];
  if (!deriveOutputName(name, console)) {
    return std::nullopt;
  }
  return name;
}

// The run after the banner, printing into `console`; every failure but the
// usage text's own makes it print the usage text.
RunFailure runCommandLine(int argumentCount, const char* const* arguments, Host& host,
                          Console& console, RunOutcome& outcome) {
  if (argumentCount < 2 || argumentCount > 3 || isHelpSwitch(arguments[1])) {
    return RunFailure::Usage;
  }
  const char* sourceName = arguments[1];
  HostSource source(host);
  outcome.failureSubject = sourceName;
  if (!source.open(sourceName)) {
    console.printWithText(messages::sourceNotOpened, sourceName);
    return RunFailure::SourceNotOpened;
  }
  ListingPrinter printer(console, sourceName);
  outcome.assembly = assemble(source, &printer);
  source.close();
  const Assembly& assembly = outcome.assembly;
  outcome.status = assembly.counts.errorCount;
  if (printReadFailure(console, assembly.read, sourceName)) {
    return RunFailure::SourceNotRead;
  }
  const std::optional<std::string> imageName = settleImageName(argumentCount, arguments, console);
  if (!imageName) {
    return RunFailure::NameNotDerivable;
  }
  outcome.failureSubject = *imageName;
  const RunFailure failure =
      completeAssembly(imageName->c_str(), host, console, assembly.counts, assembly.image());
  if (failure == RunFailure::None && assembly.counts.errorCount == 0) {
    outcome.imageName = *imageName;
  }
  return failure;
}

}  // namespace

bool deriveOutputName(std::string& name, Console& console) {
  if (!endsInSourceExtension(name)) {
    console.print(messages::outputNameNotDerived);
    return false;
  }
  name.replace(name.size() - ExtensionLength, ExtensionLength, ".zir");
  return true;
}

RunOutcome runAssembler(int argumentCount, const char* const* arguments, Host& host) {
  Console console(host.console());
  printBanner(console);
  RunOutcome outcome;
  outcome.failure = runCommandLine(argumentCount, arguments, host, console, outcome);
  if (outcome.failure != RunFailure::None) {
    printUsage(console);
    outcome.status = UsageExitStatus;
  }
  return outcome;
}

RunOutcome runWords(const std::vector<std::string>& words, Host& host) {
  std::vector<const char*> arguments;
  arguments.reserve(words.size() + 1);
  for (const std::string& word : words) {
    arguments.push_back(word.c_str());
  }
  arguments.push_back(nullptr);
  return runAssembler(static_cast<int>(words.size()), arguments.data(), host);
}

}  // namespace rezaro
