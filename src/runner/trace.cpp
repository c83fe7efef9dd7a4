/*
 * Writes the trace of one run as aligned text, JSON lines, a value change dump or CSV. The
 * constructor pads each slot's statement once, so rows only copy it. Calls go in order:
 * writeHeader, then observe once per clock, then writeEnd, which flushes. Text and JSON lines are
 * assembled in a Line on the stack and appended with endLine. VCD and CSV bytes are collected in
 * pending_ and handed over by writePending.
 */
#include "runner/trace.h"

#include <algorithm>
#include <string_view>

#include "encoding/disassembler.h"
#include "runner/trace_csv.h"

namespace rezaro {

namespace {

// The text shown for the two opcodes that no statement gives.
constexpr std::string_view NoStatement = "(no statement)";
// Every statement is padded or cut to these 14 characters so the columns after it line up.
constexpr std::size_t StatementWidth = NoStatement.size();  // "MOV A, B, 1111" too
constexpr std::size_t AddressWidth = 4;
constexpr std::size_t CodeWidth = 4;
constexpr std::size_t CarryWidth = 5;
constexpr std::size_t PcWidth = 2;
constexpr std::string_view Gap = "  ";

// One line of the trace, built in place without allocating.
class Line {
 public:
  void text(std::string_view text) {
    for (const char c : text) {
      bytes_[used_++] = c;
    }
  }

  // With `right` the spaces come first, which right-aligns the text. Text as wide as `width` or
  // wider goes out whole with no padding: "a" at width 4 on the left gives "a   ".
  void padded(std::string_view text, std::size_t width, bool right) {
    const std::size_t pad = text.size() < width ? width - text.size() : 0;
    if (!right) {
      this->text(text);
    }
    for (std::size_t i = 0; i < pad; ++i) {
      bytes_[used_++] = ' ';
    }
    if (right) {
      this->text(text);
    }
  }

  // Digits are collected lowest first and then copied back in reverse. Twenty places hold any
  // 64-bit value, and the do-while makes 0 print as "0". With width 4, 7 gives "   7".
  void number(std::uint64_t value, std::size_t width = 0) {
    char digits[20];
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (std::size_t i = count; i < width; ++i) {
      bytes_[used_++] = ' ';
    }
    while (count > 0) {
      bytes_[used_++] = digits[--count];
    }
  }

  // Only the low four bits are written, bit 3 first, so 5 gives "0101".
  void bits(std::uint8_t value) {
    for (int bit = 3; bit >= 0; --bit) {
      bytes_[used_++] = (value >> bit & 1) != 0 ? '1' : '0';
    }
  }

  // The four lamps of the output port, bit 3 on the left.
  void lamps(std::uint8_t value) {
    for (int bit = 3; bit >= 0; --bit) {
      // Each lamp is three UTF-8 bytes, so a lamp row takes more bytes than the four columns it
      // shows.
      text((value >> bit & 1) != 0 ? "\u25cf" : "\u25cb");
    }
  }

  void hexByte(std::uint8_t value) {
    // High nibble first, in lower case: 0x3C gives "3c".
    bytes_[used_++] = "0123456789abcdef"[value >> 4];
    bytes_[used_++] = "0123456789abcdef"[value & 0xF];
  }

  // Writes a leading comma, so the object must already hold its first member before this is
  // called.
  void field(std::string_view name, std::uint64_t value) {
    text(",\"");
    text(name);
    text("\":");
    number(value);
  }

  [[nodiscard]] std::string_view view() const { return {bytes_, used_}; }

 private:
  char bytes_[256];
  std::size_t used_ = 0;
};

// At least one digit, so 0 counts 1 and 1000 counts 4.
std::size_t digitCount(std::uint64_t value) {
  std::size_t count = 1;
  for (; value >= 10; value /= 10) {
    ++count;
  }
  return count;
}

std::string paddedStatement(std::uint8_t code) {
  // resize pads a shorter statement with spaces and cuts a longer one down to StatementWidth.
  std::string statement = statementFor(code).value_or(std::string(NoStatement));
  statement.resize(StatementWidth, ' ');
  return statement;
}

// The state's registers as the text shows them, from `a` to `pc`.
void stateFields(Line& line, const MachineState& state, bool lamps) {
  line.bits(state.a);
  line.text(Gap);
  line.bits(state.b);
  line.text(Gap);
  // Left-aligned in a column five wide, the width of the "carry" heading.
  line.padded(state.carry ? "1" : "0", CarryWidth, false);
  line.text(Gap);
  line.bits(state.out);
  if (lamps) {
    line.text(" ");
    line.lamps(state.out);
  }
  line.text(Gap);
  line.number(state.pc, PcWidth);
}

}  // namespace

TraceWriter::TraceWriter(OutputBuffer& output, TraceStyle style, const ProgramImage& program,
                         std::uint64_t steps)
    : output_(output),
      style_(style),
      stepWidth_(std::max<std::size_t>(4, digitCount(steps))),
      vcd_(program.settings.clockSelection, program.settings.beepEnabled) {
  // statements_ has 16 entries, so this relies on the image holding at most 16 codes. Text rows
  // look up their statement by record.address.
  for (std::size_t slot = 0; slot < program.codes.size(); ++slot) {
    statements_[slot] = paddedStatement(program.codes[slot]);
  }
}

bool TraceWriter::showsLastClock() const {
  return style_.format == TraceFormat::Vcd || style_.format == TraceFormat::Csv;
}

void TraceWriter::writePending() {
  output_.append(pending_);
  pending_.clear();
}

void TraceWriter::writeHeader(std::uint8_t firstIn, const MachineState& start) {
  if (style_.format == TraceFormat::Vcd) {
    vcd_.appendHeader(pending_, firstIn, start);
    // Returns the void result of writePending, so the text header below is skipped.
    return writePending();
  }
  if (style_.format == TraceFormat::Csv) {
    appendCsvTraceHeader(pending_);
    return writePending();
  }
  if (style_.format == TraceFormat::Json) {
    // JSON lines have no header line; each row is a self-contained object.
    return;
  }
  Line line;
  line.padded("step", stepWidth_, true);
  line.text(Gap);
  line.padded("addr", AddressWidth, true);
  line.text(Gap);
  line.padded("code", CodeWidth, false);
  line.text(Gap);
  line.padded("statement", StatementWidth, false);
  line.text(Gap);
  line.padded("a", 4, false);
  line.text(Gap);
  line.padded("b", 4, false);
  line.text(Gap);
  line.padded("carry", CarryWidth, false);
  line.text(Gap);
  // With lamps, "out" covers the four digits, a space and four lamps: 9 columns.
  line.padded("out", style_.lamps ? 9 : 4, false);
  line.text(Gap);
  line.padded("pc", PcWidth, true);
  line.text(Gap);
  line.text("in");
  output_.append(line.view());
  output_.endLine();
}

// Once the output cannot be written (a pipe that nobody reads any more),
// the rows are no longer wanted, and the run goes on to its end at once.
bool TraceWriter::observe(const ClockRecord& record) {
  switch (style_.format) {
    case TraceFormat::Text:
      writeTextRow(record);
      break;
    case TraceFormat::Json:
      writeJsonRow(record);
      break;
    case TraceFormat::Vcd:
      vcd_.appendClock(pending_, record);
      writePending();
      break;
    case TraceFormat::Csv:
      appendCsvTraceRow(pending_, record);
      writePending();
      break;
  }
  // Reports the failure after writing, so the caller learns of it on the first row that could not
  // go out.
  return !output_.failed();
}

void TraceWriter::writeTextRow(const ClockRecord& record) {
  Line line;
  line.number(record.clock, stepWidth_);
  line.text(Gap);
  line.number(record.address, AddressWidth);
  line.text(Gap);
  line.hexByte(record.code);
  // The hex byte fills 2 of the code column's 4 places; two spaces complete it.
  line.padded("", CodeWidth - 2, false);
  line.text(Gap);
  line.text(statements_[record.address]);
  line.text(Gap);
  stateFields(line, record.after, style_.lamps);
  line.text(Gap);
  line.bits(record.in);
  output_.append(line.view());
  output_.endLine();
}

void TraceWriter::writeJsonRow(const ClockRecord& record) {
  Line line;
  line.text("{\"step\":");
  line.number(record.clock);
  line.field("address", record.address);
  line.field("code", record.code);
  line.field("a", record.after.a);
  line.field("b", record.after.b);
  line.field("carry", record.after.carry ? 1 : 0);
  line.field("out", record.after.out);
  line.field("pc", record.after.pc);
  line.field("in", record.in);
  line.text("}");
  output_.append(line.view());
  output_.endLine();
}

// The CSV has no end row: whether the run halted is the JSON's last line.
void TraceWriter::writeEnd(const ExecutionEnd& outcome) {
  switch (style_.format) {
    case TraceFormat::Text:
      writeTextEnd(outcome);
      break;
    case TraceFormat::Json:
      writeJsonEnd(outcome);
      break;
    case TraceFormat::Vcd:
      vcd_.appendEnd(pending_, outcome.clocks);
      writePending();
      break;
    case TraceFormat::Csv:
      break;
  }
  // Flushes in every format, CSV included, so rows still held in the buffer reach the output.
  output_.flush();
}

void TraceWriter::writeTextEnd(const ExecutionEnd& outcome) {
  Line line;
  line.number(outcome.clocks);
  // "1 clock" in the singular, "clocks" for every other count including 0.
  line.text(outcome.clocks == 1 ? " clock, " : " clocks, ");
  line.text(outcome.halted ? "halted" : "not halted");
  line.text(": a ");
  line.bits(outcome.state.a);
  line.text("  b ");
  line.bits(outcome.state.b);
  line.text("  carry ");
  line.text(outcome.state.carry ? "1" : "0");
  line.text("  out ");
  line.bits(outcome.state.out);
  if (style_.lamps) {
    line.text(" ");
    line.lamps(outcome.state.out);
  }
  line.text("  pc ");
  line.number(outcome.state.pc);
  output_.append(line.view());
  output_.endLine();
}

void TraceWriter::writeJsonEnd(const ExecutionEnd& outcome) {
  Line line;
  line.text("{\"halted\":");
  line.text(outcome.halted ? "true" : "false");
  // The end object names the clock count "steps", while each row calls its clock "step".
  line.field("steps", outcome.clocks);
  line.field("a", outcome.state.a);
  line.field("b", outcome.state.b);
  line.field("carry", outcome.state.carry ? 1 : 0);
  line.field("out", outcome.state.out);
  line.field("pc", outcome.state.pc);
  line.text("}");
  output_.append(line.view());
  output_.endLine();
}

}  // namespace rezaro
