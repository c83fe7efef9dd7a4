#pragma once

#include "image/program_image.h"

namespace rezaro {

class SourceStream;

// Scans the first line for ";...@" and the CLOCK= and BEEP= settings within the
// 14 bytes behind the '@'. Reads at most to the end of the first line; the
// caller rewinds the stream afterwards.
void readDirective(SourceStream& source, DirectiveSettings& settings);

}  // namespace rezaro
