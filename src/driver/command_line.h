#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/assembler_outcome.h"
#include "driver/completion.h"

namespace rezaro {

class ByteSource;
class Console;

inline constexpr int UsageExitStatus = 255;

// What a command line of rezaro names: the source, and the image when given.
struct AssemblerNames {
  std::string_view source;
  std::optional<std::string_view> image;
};

// The names in `arguments` (the program's own name left out), or nothing when
// they call for the usage text: too few or too many, or a help switch.
[[nodiscard]] std::optional<AssemblerNames> readCommandLine(
    std::span<const std::string_view> arguments);

// Turns a name ending in ".ASM" (any letter case) into the same name ending in
// ".zir". Returns false, after printing why, and leaves it unchanged when the
// name does not end so.
[[nodiscard]] bool deriveOutputName(std::string& name, Console& console);

// The assembly of `source`, its listing printed into `console` as it goes.
[[nodiscard]] Assembly assembleListing(ByteSource& source, Console& console,
                                       std::string_view sourceName);

// The run after the listing of `outcome.assembly`, the source closed: the image
// name, the closing lines and, when no error was reported, the image handed to
// `writeImage`, no file touched but through it. Fills `outcome` and returns
// its failure.
[[nodiscard]] RunFailure closeAssembly(const AssemblerNames& names, Console& console,
                                       AssemblerOutcome& outcome, const ImageWriter& writeImage);

// The end of every run of rezaro: after a failure, the usage text and its status.
void printUsageAfterFailure(Console& console, AssemblerOutcome& outcome);

// The whole run for one command line (argument 0 is the program's name), all
// of its I/O through `host`. The arguments are only read: a derived image name
// is the run's own copy. The outcome's status is the exit status: the error
// count, or UsageExitStatus.
[[nodiscard]] AssemblerOutcome runAssembler(int argumentCount, const char* const* arguments,
                                            Host& host);

// The same for a command line of `words`, the program's name first.
[[nodiscard]] AssemblerOutcome runAssembler(const std::vector<std::string>& words, Host& host);

}  // namespace rezaro
