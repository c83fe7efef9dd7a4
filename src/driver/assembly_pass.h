#pragma once

#include "diagnostics/diagnostics.h"
#include "image/image_text.h"
#include "source/directive_line.h"

namespace rezaro {

class SourceStream;

// The state one run builds up: created in its initial state for each run, so
// that a test can run the assembler many times in one process.
struct AssemblyState {
  Diagnostics diagnostics;
  DirectiveSettings directive;
  ImageText image;
};

inline constexpr int SlotCount = 16;

// Opens `src` and assembles it, printing the listing. Returns 0 when the pass
// ran to its end, whatever it reported; 1, after printing why, when the source
// could not be opened or read.
int assembleSource(const char* src, AssemblyState& state);

// The pass itself, on an open source stream; `src` is the name it lists.
int assembleStream(const char* src, SourceStream& source, AssemblyState& state);

}  // namespace rezaro
