/*
 * Derives a ConsoleStyle from terminal facts. Output that is not a terminal keeps every default. A
 * terminal always gets immediate output and quoted names. Only a UTF-8 terminal also gets readable
 * texts and source lines, and colour when coloursWanted allows it.
 */
#include "diagnostics/console_style.h"

#include <cstring>
#include <string_view>

#include "platform/charset.h"

namespace rezaro {

namespace {

bool namesUtf8(std::string_view codeset) {
  // glibc and macOS say "UTF-8"; other systems spell it without the dash.
  return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}

// A locale name such as "en_US.UTF-8" or "ja_JP.utf8@modifier" names its
// character set behind the period.
bool localeNameSaysUtf8(std::string_view name) {
  // A modifier is dropped first, so "ja_JP.utf8@x" becomes "ja_JP.utf8" and its codeset is "utf8".
  name = name.substr(0, name.find('@'));
  const std::size_t period = name.rfind('.');
  if (period == std::string_view::npos) {
    return false;
  }
  std::string_view codeset = name.substr(period + 1);
  // A codeset longer than six bytes cannot be "utf-8" or "utf8", so it is rejected before the
  // copy.
  char lower[6] = {};
  if (codeset.size() > sizeof lower) {
    return false;
  }
  for (std::size_t i = 0; i < codeset.size(); ++i) {
    lower[i] = toLowerAscii(codeset[i]);
  }
  codeset = std::string_view(lower, codeset.size());
  return codeset == "utf-8" || codeset == "utf8";
}

bool terminalReadsUtf8(const TerminalFacts& facts) {
  // A locale setting, when present, decides alone, and the codeset is consulted only without one.
  return facts.localeSetting != nullptr ? localeNameSaysUtf8(facts.localeSetting)
                                        : namesUtf8(facts.codeset);
}

bool coloursWanted(const TerminalFacts& facts) {
  const bool noColor = facts.noColor != nullptr && facts.noColor[0] != '\0';
  const bool dumb = facts.term != nullptr && std::strcmp(facts.term, "dumb") == 0;
  return facts.coloursPossible && !noColor && !dumb;
}

}  // namespace

ConsoleStyle chooseConsoleStyle(const TerminalFacts& facts) {
  ConsoleStyle style;
  // Redirected output gets no quoting, colour or source lines, so its bytes stay those of the
  // catalogue.
  if (!facts.terminal) {
    return style;
  }
  style.immediate = true;
  style.quotedNames = true;
  if (terminalReadsUtf8(facts)) {
    style.readableTexts = true;
    style.sourceLines = true;
    style.colour = coloursWanted(facts);
  }
  return style;
}

}  // namespace rezaro
