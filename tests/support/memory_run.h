#pragma once

#include <string>
#include <vector>

#include "driver/command_line.h"
#include "platform/memory_host.h"

namespace rezaro::testing {

// Runs the assembler in this process on a command line (program name first),
// all of its I/O through `host`; returns the exit status.
inline int runInMemory(std::vector<std::string> arguments, MemoryHost& host) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  return runAssembler(static_cast<int>(arguments.size()), argv.data(), host);
}

}  // namespace rezaro::testing
