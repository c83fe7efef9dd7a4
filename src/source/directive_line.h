#pragma once

namespace rezaro {

class SourceStream;

// Which of the image file's clock lines is marked: the values are the
// emulator's, so the image file depends on them.
enum class ClockSelection {
  None = 0,     // no recognised CLOCK= setting
  Clock10 = 1,  // CLOCK=10
  Clock1 = 2,   // CLOCK=1
};

// What the directive on the source's first line chose for the image file.
struct DirectiveSettings {
  ClockSelection clockSelection = ClockSelection::None;
  bool beepEnabled = true;  // false only after BEEP=0
};

// Scans the first line for ";...@" and the CLOCK= and BEEP= settings within the
// 14 bytes behind the '@'. Reads at most to the end of the first line; the
// caller rewinds the stream afterwards.
void readDirective(SourceStream& source, DirectiveSettings& settings);

}  // namespace rezaro
