#pragma once

#include <string>
#include <vector>

#include "driver/run_outcome.h"

namespace rezaro {

class Console;
class Host;

inline constexpr int UsageExitStatus = 255;

// Turns a name ending in ".ASM" (any letter case) into the same name ending in
// ".zir". Returns false, after printing why, and leaves it unchanged when the
// name does not end so.
[[nodiscard]] bool deriveOutputName(std::string& name, Console& console);

// The whole run for one command line (argument 0 is the program's name), all
// of its I/O through `host`. The arguments are only read: a derived image name
// is the run's own copy. The outcome's status is the exit status: the error
// count, or UsageExitStatus.
[[nodiscard]] RunOutcome runAssembler(int argumentCount, const char* const* arguments, Host& host);

// The same for a command line of `words`, the program's name first.
[[nodiscard]] RunOutcome runWords(const std::vector<std::string>& words, Host& host);

}  // namespace rezaro
