#include "diagnostics/terminal_names.h"

#include "diagnostics/shift_jis_sequence.h"
#include "diagnostics/utf8_sequence.h"

namespace rezaro {

namespace {

// Characters that a shell would take for something other than part of a word.
constexpr std::string_view ShellSpecial = " !\"$&'()*;<=>?[\\^`|";
// Characters that cannot stand between double quotes as they are, or that
// make `ls` prefer single quotes.
constexpr std::string_view DoubleQuoteUnsafe = "!\"#$&()*;<=>?[\\^`{|}~";

unsigned char byteAt(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

// How the bytes of one text are judged.
enum class Judged { Utf8, ShiftJis, AnyBytes, AsciiOnly };

// A UTF-8 text would read as other characters in Shift_JIS: there only its
// ASCII passes, and the rest is escaped.
Judged judgedAs(std::string_view text, Charset charset) {
  switch (charset) {
    case Charset::Utf8:
      return Judged::Utf8;
    case Charset::Unknown:
      return Judged::AnyBytes;
    case Charset::ShiftJis:
      break;
  }
  return isUtf8BeyondAscii(text) ? Judged::AsciiOnly : Judged::ShiftJis;
}

// The length of the character at the front of `text` when the terminal may
// be given it as it is; 0 when its first byte is to be escaped.
std::size_t shownLength(std::string_view text, Judged judged) {
  const unsigned char lead = byteAt(text, 0);
  if (lead < 0x20 || lead == 0x7F) {
    return 0;
  }
  if (lead < 0x80 || judged == Judged::AnyBytes) {
    return 1;
  }
  if (judged == Judged::AsciiOnly) {
    return 0;
  }
  if (judged == Judged::ShiftJis) {
    return shiftJisSequenceLength(text);
  }
  const std::size_t length = utf8SequenceLength(text);
  const bool c1Control = lead == 0xC2 && length == 2 && byteAt(text, 1) < 0xA0;
  return c1Control ? 0 : length;
}

bool holdsEscapes(std::string_view name, Judged judged) {
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = shownLength(name.substr(at), judged);
    if (length == 0) {
      return true;
    }
    at += length;
  }
  return false;
}

bool needsQuotes(std::string_view name, Judged judged) {
  return name.empty() || name == "{" || name == "}" || name.front() == '#' || name.front() == '~' ||
         name.find_first_of(ShellSpecial) != std::string_view::npos || holdsEscapes(name, judged);
}

// The escape of one byte inside $'...': a C escape where the shell has one,
// else three octal digits.
void appendEscape(std::string& out, unsigned char byte) {
  constexpr std::string_view Letters = "abtnvfr";  // for 0x07 to 0x0D
  out += '\\';
  if (byte >= 0x07 && byte <= 0x0D) {
    out += Letters[byte - 0x07U];
    return;
  }
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

// Single quotes around what is shown as it is; each run of escaped bytes
// stands between them as $'...', and a quote as \'.
std::string singleQuoted(std::string_view name, Judged judged) {
  std::string out = "'";
  bool quoteOpen = true;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = shownLength(name.substr(at), judged);
    if (length == 0) {
      out += quoteOpen ? "'$'" : "$'";
      for (; at < name.size() && shownLength(name.substr(at), judged) == 0; ++at) {
        appendEscape(out, byteAt(name, at));
      }
      out += '\'';
      quoteOpen = false;
      continue;
    }
    if (name[at] == '\'') {
      out += quoteOpen ? "'\\''" : "\\''";
    } else {
      out += quoteOpen ? "" : "'";
      out += name.substr(at, length);
    }
    quoteOpen = true;
    at += length;
  }
  if (quoteOpen) {
    out += '\'';
  }
  return out;
}

}  // namespace

bool isUtf8BeyondAscii(std::string_view text) {
  bool beyond = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (byteAt(text, at) >= 0x80) {
      const std::size_t length = utf8SequenceLength(text.substr(at));
      if (length == 0) {
        return false;
      }
      beyond = true;
      at += length - 1;
    }
  }
  return beyond;
}

std::string cleanText(std::string_view text, Charset charset) {
  const Judged judged = judgedAs(text, charset);
  std::string clean;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = shownLength(text.substr(at), judged);
    if (length == 0) {
      appendEscape(clean, byteAt(text, at++));
    } else {
      clean += text.substr(at, length);
      at += length;
    }
  }
  return clean;
}

std::string terminalName(std::string_view name, Charset charset) {
  const Judged judged = judgedAs(name, charset);
  if (!needsQuotes(name, judged)) {
    return std::string(name);
  }
  // A name whose only trouble is a quote reads better between double quotes.
  if (name.find('\'') != std::string_view::npos &&
      name.find_first_of(DoubleQuoteUnsafe) == std::string_view::npos &&
      !holdsEscapes(name, judged)) {
    std::string quoted = "\"";
    quoted += name;
    quoted += '"';
    return quoted;
  }
  return singleQuoted(name, judged);
}

std::string terminalName(std::string_view name, bool utf8) {
  return terminalName(name, utf8 ? Charset::Utf8 : Charset::Unknown);
}

}  // namespace rezaro
