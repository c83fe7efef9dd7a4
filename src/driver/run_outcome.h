#pragma once

#include <optional>
#include <string>

#include "assembler/assembly.h"

namespace rezaro {

// Why a run ended with the usage text, or None.
enum class RunFailure {
  None,
  Usage,  // a wrong command line or a help switch
  SourceNotOpened,
  SourceNotRead,     // a read or the rewind failed
  NameNotDerivable,  // no image name given, and the source name has no .ASM
  ImageNamesSource,
  ImageNotCreated,
  ImageNotWritten,
};

// A run as data, for a caller that shows it in its own way.
struct RunOutcome {
  int status = 0;  // the exit status
  RunFailure failure = RunFailure::None;
  Assembly assembly;                     // the defaults when the source was not opened
  std::optional<std::string> imageName;  // the name the image was written under, if any
};

}  // namespace rezaro
