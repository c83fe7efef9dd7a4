/*
 * Turns one command line into one assembler run. readCommandLine picks the source name and the
 * optional image name, and assembleFiles opens the source through the host. assembleListing
 * assembles it while printing the listing, and closeAssembly settles the image name and hands the
 * result to completeAssembly. The outcome is filled along the way, and its failureSubject follows
 * the file that the next failure message would name. printUsageAfterFailure ends each runAssembler
 * call, and the vector overload builds an argv-like array and calls the counted one.
 */
#include "driver/command_line.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "diagnostics/console.h"
#include "listing/listing_printer.h"
#include "source/byte_classes.h"
#include "source/host_source.h"

namespace rezaro {

namespace {

constexpr std::size_t ExtensionLength = 4;

bool isHelpSwitch(std::string_view argument) { return argument == "/?" || argument == "-?"; }

// Compares the last four bytes, upper-cased, with ".ASM", so "prog.asm" and "PROG.Asm" match,
// while "a.s" (shorter than four) and "prog.asmx" do not.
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
std::optional<std::string> settleImageName(const AssemblerNames& names, Console& console) {
  if (names.image) {
    return std::string(*names.image);
  }
  std::string name(names.source);
  if (!deriveOutputName(name, console)) {
    return std::nullopt;
  }
  return name;
}

// The run after the banner, its files through `host`.
RunFailure assembleFiles(const AssemblerNames& names, Host& host, Console& console,
                         AssemblerOutcome& outcome) {
  // The subject is the source until closeAssembly switches it to the image name, so a failure to
  // open names the source.
  const std::string sourceName(names.source);
  outcome.failureSubject = sourceName;
  HostSource source(host);
  if (!source.open(sourceName.c_str())) {
    printFailureMessage(console, RunFailure::SourceNotOpened, sourceName);
    return RunFailure::SourceNotOpened;
  }
  outcome.assembly = assembleListing(source, console, sourceName);
  // The source is closed before closeAssembly writes any image.
  source.close();
  return closeAssembly(names, console, outcome, imageWriterOf(host));
}

}  // namespace

std::optional<AssemblerNames> readCommandLine(std::span<const std::string_view> arguments) {
  // Only the first word is checked for a help switch, so with two words a second "/?" becomes the
  // image name.
  if (arguments.empty() || arguments.size() > 2 || isHelpSwitch(arguments[0])) {
    return std::nullopt;
  }
  AssemblerNames names{arguments[0], std::nullopt};
  if (arguments.size() == 2) {
    names.image = arguments[1];
  }
  return names;
}

bool deriveOutputName(std::string& name, Console& console) {
  if (!endsInSourceExtension(name)) {
    printFailureMessage(console, RunFailure::NameNotDerivable, name);
    return false;
  }
  name.replace(name.size() - ExtensionLength, ExtensionLength, ".zir");
  return true;
}

Assembly assembleListing(ByteSource& source, Console& console, std::string_view sourceName) {
  ListingPrinter printer(console, sourceName);
  return assemble(source, &printer);
}

RunFailure closeAssembly(const AssemblerNames& names, Console& console, AssemblerOutcome& outcome,
                         const ImageWriter& writeImage) {
  const Assembly& assembly = outcome.assembly;
  // The status is the error count even when a later step fails; printUsageAfterFailure then
  // replaces it.
  outcome.status = assembly.counts.errorCount;
  // A read failure stops the run before any image name is derived.
  if (printReadFailure(console, assembly.read, names.source)) {
    return RunFailure::SourceNotRead;
  }
  const std::optional<std::string> imageName = settleImageName(names, console);
  if (!imageName) {
    return RunFailure::NameNotDerivable;
  }
  outcome.failureSubject = *imageName;
  const RunFailure failure =
      completeAssembly(imageName->c_str(), writeImage, console, assembly.counts, assembly.image());
  // completeAssembly returns None without writing when errors were reported, so the name is kept
  // only for a written image.
  if (failure == RunFailure::None && assembly.counts.errorCount == 0) {
    outcome.imageName = *imageName;
  }
  return failure;
}

void printUsageAfterFailure(Console& console, AssemblerOutcome& outcome) {
  if (outcome.failure != RunFailure::None) {
    printUsage(console);
    outcome.status = UsageExitStatus;
  }
}

AssemblerOutcome runAssembler(int argumentCount, const char* const* arguments, Host& host) {
  Console console(host.console());
  printBanner(console);
  AssemblerOutcome outcome;
  // Argument 0 is the program's name, when there is one.
  const std::vector<std::string_view> words(arguments + 1, arguments + std::max(argumentCount, 1));
  if (const std::optional<AssemblerNames> names = readCommandLine(words)) {
    outcome.failure = assembleFiles(*names, host, console, outcome);
  } else {
    outcome.failure = RunFailure::Usage;
  }
  printUsageAfterFailure(console, outcome);
  return outcome;
}

AssemblerOutcome runAssembler(const std::vector<std::string>& words, Host& host) {
  std::vector<const char*> arguments;
  arguments.reserve(words.size() + 1);
  for (const std::string& word : words) {
    arguments.push_back(word.c_str());
  }
  // The null pointer ends the array as argv's does; only c_str pointers are kept, so the words
  // must outlive the call.
  arguments.push_back(nullptr);
  return runAssembler(static_cast<int>(words.size()), arguments.data(), host);
}

}  // namespace rezaro
