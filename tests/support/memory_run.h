#pragma once

#include <string>
#include <vector>

#include "embed/assemble.h"
#include "platform/memory_host.h"

namespace rezaro::testing {

// Runs the assembler in this process on a command line (program name first),
// all of its I/O through `host`; returns the exit status.
inline int runInMemory(std::vector<std::string> arguments, Host& host) {
  return runWords(arguments, host);
}

}  // namespace rezaro::testing
