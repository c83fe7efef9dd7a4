#pragma once

#include "platform/host.h"
#include "platform/user_language.h"
#include "runner/exit_status.h"

namespace rezaro {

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
