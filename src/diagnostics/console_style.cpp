#include "diagnostics/console_style.h"

#include <cstring>

namespace rezaro {

namespace {

bool namesUtf8(std::string_view codeset) {
  // glibc and macOS say "UTF-8"; other systems spell it without the dash.
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}

bool coloursWanted(const TerminalFacts& facts) {
  const bool noColor = facts.noColor != nullptr && facts.noColor[0] != '\0';
  const bool dumb = facts.term != nullptr && std::strcmp(facts.term, "dumb") == 0;
  return facts.coloursPossible && !noColor && !dumb;
}

}  // namespace

ConsoleStyle chooseConsoleStyle(const TerminalFacts& facts) {
  ConsoleStyle style;
  if (!facts.terminal) {
    return style;
  }
  style.immediate = true;
  if (namesUtf8(facts.codeset)) {
    style.readableTexts = true;
    style.colour = coloursWanted(facts);
  }
  return style;
}

}  // namespace rezaro
