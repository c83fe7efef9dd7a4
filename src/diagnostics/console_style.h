#pragma once

#include "platform/host.h"

namespace rezaro {

// How a console shows what the assembler prints. The default is what redirected
// output gets: Shift_JIS, no colour, written once at the end of a small run.
struct ConsoleStyle {
  bool readableTexts = false;  // catalogue texts in UTF-8
  bool colour = false;         // SGR colours around errors, warnings and the summary
  bool immediate = false;      // each print reaches the screen at once
  bool quotedNames = false;    // names shown as a shell quotes them, nothing raw
  bool sourceLines = false;    // each listing entry names its source line
};

// Redirected output and a terminal whose character set is not UTF-8 get the
// bytes of the catalogue unchanged; colours need a terminal that takes them,
// an empty or unset NO_COLOR and a TERM other than "dumb". On any terminal,
// names are quoted and escaped; redirected output carries them as given.
// Source lines are named where the listing is readable, so that the bytes a
// non-UTF-8 terminal gets stay those of redirected output.
ConsoleStyle chooseConsoleStyle(const TerminalFacts& facts);

}  // namespace rezaro
