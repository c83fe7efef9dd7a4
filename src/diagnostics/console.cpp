/*
 * Console turns catalogue texts, command-line names and formatted numbers into bytes in a fixed
 * 4096-byte buffer, and hands that buffer to the sink. Every print goes through printParts, which
 * places the colour of the text's kind around everything except the leading line feeds and the
 * trailing blanks. The bytes then reach append, which writes each line feed as CR LF and flushes
 * whenever the buffer fills. Each public print ends with settle, which flushes only in immediate
 * style. lastByte_ and gapOwed_ carry state from one print to the next so that a source-line note
 * is set off by exactly two blanks.
 */
#include "diagnostics/console.h"

#include <charconv>

#include "diagnostics/line_ends.h"
#include "diagnostics/line_format.h"
#include "diagnostics/terminal_names.h"

namespace rezaro {

namespace {

constexpr std::string_view ColourReset = "\x1b[0m";
constexpr std::string_view Gap = "  ";

// Plain gets an empty colour, so printParts writes neither a colour nor a reset for it.
std::string_view colourOf(TextKind kind) {
  switch (kind) {
    case TextKind::Error:
      return "\x1b[1;31m";
    case TextKind::Warning:
      return "\x1b[33m";
    case TextKind::Success:
      return "\x1b[32m";
    case TextKind::ErrorTotal:
      return "\x1b[31m";
    case TextKind::SourceLine:
      return "\x1b[2m";
    case TextKind::Plain:
      break;
  }
  return {};
}

// The line feeds a text starts with stay outside its colour, and so do the
// blanks and line feeds it ends with: the colour never spans a line end.
std::size_t leadingLineFeeds(std::string_view text) {
  const std::size_t first = text.find_first_not_of('\n');
  return first == std::string_view::npos ? text.size() : first;
}

std::size_t trailingBlanksStart(std::string_view text) {
  const std::size_t last = text.find_last_not_of(" \n");
  return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

// A UTF-8 terminal style gets the readable form; otherwise the Shift_JIS bytes are used.
std::string_view Console::formOf(const ConsoleText& text) const {
  return style_.readableTexts ? text.readable : text.bytes;
}

void Console::print(const ConsoleText& text) {
  printWhole(text.kind, formOf(text));
  settle();
}

void Console::printWithText(const ConsoleText& format, std::string_view name) {
  printFilled(format, {name, true});
}

void Console::printWithText(const ConsoleText& format, const ConsoleText& text) {
  printFilled(format, {formOf(text), false});
}

// Only the first "%s" is filled. A format without one prints whole and ignores the fill.
void Console::printFilled(const ConsoleText& format, Fill fill) {
  const std::string_view text = formOf(format);
  const std::size_t placeholder = text.find("%s");
  if (placeholder == std::string_view::npos) {
    printWhole(format.kind, text);
  } else {
    // The +2 skips the two bytes of "%s" itself.
    printParts(format.kind, text.substr(0, placeholder), fill, text.substr(placeholder + 2));
  }
  settle();
}

void Console::printFormatted(const ConsoleText& format, int number) {
  printFormatted(format, number, "");
}

void Console::printFormatted(const ConsoleText& format, int number, const char* text) {
  char line[LineCapacity];
  printCutToLine(format.kind, line, formatLine(line, formOf(format), number, text));
}

void Console::printCutToLine(TextKind kind, const char* line, std::size_t length) {
  if (length > 0) {
    // formatLine returns the full length but writes at most LineCapacity - 1 bytes. For example, a
    // length of 200 prints only the 127 bytes that were written.
    printWhole(kind, std::string_view(line, length < LineCapacity ? length : LineCapacity - 1));
  }
  settle();
}

void Console::printSourceLine(std::string_view name, std::uint64_t line) {
  if (!style_.sourceLines) {
    return;
  }
  char number[24] = {':'};
  const char* end = std::to_chars(number + 1, number + sizeof number, line).ptr;
  // An error ends in its own two blanks; a code entry needs them.
  gapOwed_ = lastByte_ != ' ';
  // The empty head means the owed gap is written before the colour, so the two blanks stay
  // uncoloured.
  printParts(TextKind::SourceLine, {}, {name, true},
             std::string_view(number, static_cast<std::size_t>(end - number)));
  // Text that follows on the same line gets two blanks, unless it starts with a line feed.
  gapOwed_ = true;
  settle();
}

void Console::printWhole(TextKind kind, std::string_view text) {
  // Trailing blanks and line feeds go into the tail so that they stay outside the colour.
  const std::size_t end = trailingBlanksStart(text);
  printParts(kind, text.substr(0, end), {}, text.substr(end));
}

// Prints head, fill and tail, the colour of `kind` around all but the line
// feeds in front and the blanks behind.
void Console::printParts(TextKind kind, std::string_view head, Fill fill, std::string_view tail) {
  const std::string_view colour = style_.colour ? colourOf(kind) : std::string_view();
  const std::size_t lead = leadingLineFeeds(head);
  const std::size_t end = trailingBlanksStart(tail);
  append(head.substr(0, lead));
  append(colour);
  append(head.substr(lead));
  if (fill.isName) {
    appendName(fill.text);
  } else {
    append(fill.text);
  }
  append(tail.substr(0, end));
  if (!colour.empty()) {
    append(ColourReset);
  }
  append(tail.substr(end));
}

void Console::append(std::string_view text) {
  if (text.empty()) {
    return;
  }
  // gapOwed_ is cleared before the recursive append of Gap, so that call does not owe a gap again.
  if (gapOwed_) {
    gapOwed_ = false;
    if (text.front() != '\n') {
      append(Gap);
    }
  }
  // printSourceLine reads lastByte_ to tell whether the text before it already ended in a blank.
  lastByte_ = text.back();
  while (!text.empty()) {
    // copyWithCrLf stops when the room is used up, including when a line feed's CR LF pair does
    // not fit. Flushing empties the buffer, and the loop goes on with the remaining bytes.
    used_ += copyWithCrLf(text, buffer_ + used_, sizeof buffer_ - used_);
    if (!text.empty()) {
      flush();
    }
  }
}

void Console::appendName(std::string_view name) {
  // terminalName quotes and escapes the name; its bool chooses UTF-8 or unknown-charset judging of
  // bytes from 0x80 up.
  if (style_.quotedNames) {
    // readableTexts: the terminal reads UTF-8
    appendEncodedName(terminalName(name, style_.readableTexts));
  } else {
    appendEncodedName(name);
  }
}

void Console::appendEncodedName(std::string_view name) {
  while (!name.empty()) {
    char piece[256];
    // Each call fills at most 256 bytes. The loop ends only once encodeName has consumed all of
    // `name`.
    const std::size_t size = sink_.encodeName(name, piece, sizeof piece);
    append(std::string_view(piece, size));
  }
}

void Console::settle() {
  if (style_.immediate) {
    flush();
  }
}

// The destructor also calls this, so buffered output is written even without an explicit flush.
void Console::flush() {
  if (used_ > 0) {
    sink_.write(buffer_, used_);
    used_ = 0;
  }
}

}  // namespace rezaro
