#pragma once

#include <optional>
#include <string>

#include "assembler/assembly.h"

namespace rezaro {

// Why a run ended with the usage text, or None.
enum class RunFailure {
#define REZARO_RUN_FAILURE(enumerator, name, message) enumerator,
#include "driver/run_failure.def"
#undef REZARO_RUN_FAILURE
};

// A run as data, for a caller that shows it in its own way.
struct AssemblerOutcome {
  int status = 0;  // the exit status
  RunFailure failure = RunFailure::None;
  Assembly assembly;                     // the defaults when the source was not opened
  std::optional<std::string> imageName;  // the name the image was written under, if any
  std::string failureSubject;  // the file that the failure's message names, if it names one
};

}  // namespace rezaro
