#pragma once

#include "diagnostics/diagnostics.h"
#include "driver/run_outcome.h"
#include "image/program_image.h"

namespace rezaro {

class Host;

// The state one run builds up: created in its initial state for each run, so
// that a test can run the assembler many times in one process.
struct AssemblyState {
  Diagnostics diagnostics;
  ProgramImage program;  // the codes of the slots and the directive's settings
  ListingRecord listing;
};

// How the pass ended: it ran to its end, whatever it reported, or it printed
// why the source could not be opened or read whole.
enum class PassResult { Ran, SourceNotOpened, SourceNotRead };

// Opens `src` through the host and assembles it, printing the listing.
[[nodiscard]] PassResult assembleSource(const char* src, Host& host, AssemblyState& state);

}  // namespace rezaro
