#pragma once

#include "platform/host.h"
#include "platform/user_language.h"

namespace rezaro {

// Exit statuses of rezaro-run.
inline constexpr int RunCompleted = 0;  // halted or not; also help, version, disassembly
inline constexpr int FileRefused = 1;   // cannot be read, or is no image file
inline constexpr int UsageRefused = 2;  // a wrong option, or a source with errors
inline constexpr int OutputFailed = 3;  // standard output could not be written, in any mode

// Where rezaro-run's I/O goes: files and standard output through the host,
// its messages to standard error, in the user's language.
struct RunnerIo {
  Host& host;
  ConsoleSink& errors;
  UserLanguage language;
};

// The whole of rezaro-run for one command line (argument 0 is the program's
// name); returns the exit status.
[[nodiscard]] int runRezaroRun(int argumentCount, const char* const* arguments, RunnerIo io);

}  // namespace rezaro
