#pragma once

#include <array>

#include "diagnostics/diagnostics.h"
#include "image/program_image.h"

namespace rezaro {

class Host;

inline constexpr int SlotCount = 16;

// What one slot of the listing came to, for a caller that shows it elsewhere.
struct SlotRecord {
  int code = 0;
  bool error = false;
  bool warning = false;
  int line = 0;  // the source line of its statement; 0 behind the end of the source
};

struct ListingRecord {
  std::array<SlotRecord, SlotCount> slots{};
  int extraStatementLine = 0;  // the line of a reported seventeenth statement, else 0
};

// The state one run builds up: created in its initial state for each run, so
// that a test can run the assembler many times in one process.
struct AssemblyState {
  Diagnostics diagnostics;
  ProgramImage program;  // the codes of the slots and the directive's settings
  ListingRecord listing;
};

// Opens `src` through the host and assembles it, printing the listing. Returns
// 0 when the pass ran to its end, whatever it reported; 1, after printing why,
// when the source could not be opened or read.
[[nodiscard]] int assembleSource(const char* src, Host& host, AssemblyState& state);

}  // namespace rezaro
