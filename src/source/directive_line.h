#pragma once

namespace rezaro {

class SourceStream;

// What the directive on the source's first line chose for the image file.
struct DirectiveSettings {
  int clockSelection = 0;  // 0: none recognised; 2: CLOCK=1; 1: CLOCK=10
  int beepEnabled = 1;     // 0 only after BEEP=0
};

// Scans the first line for ";...@" and the CLOCK= and BEEP= settings within the
// 14 bytes behind the '@'. Reads at most to the end of the first line; the
// caller rewinds the stream afterwards.
void readDirective(SourceStream& source, DirectiveSettings& settings);

}  // namespace rezaro
