/*
 * Writes a run as a value change dump through VcdWriter, which remembers the last written state,
 * switch value and time between calls. appendHeader must come first: it declares the signals,
 * dumps the starting values under time 0 and seeds that remembered state. Each appendClock then
 * writes a timestamp and only the signals that differ from the remembered ones. appendEnd adds a
 * closing timestamp when the run goes on past the last one written. The helpers each format a
 * single line ending in CR LF.
 */
#include "runner/trace_vcd.h"

#include <charconv>
#include <string_view>

#include "diagnostics/version.h"

namespace rezaro {

namespace {

// The identifier codes of the signals in the dump.
constexpr char IdA = 'a';
constexpr char IdB = 'b';
constexpr char IdCarry = 'c';
constexpr char IdOut = 'o';
constexpr char IdPc = 'p';
constexpr char IdIn = 'i';
// The beep event's code, declared only when the writer was built with beep set.
constexpr char IdBeep = 't';

// Only the 10 Hz setting gets 100 ms a unit; 1 Hz and a manual clock both get 1 s.
std::string_view timescale(ClockSelection clock) {
  return clock == ClockSelection::Clock10 ? "100 ms" : "1 s";
}

std::string_view clockName(ClockSelection clock) {
  switch (clock) {
    case ClockSelection::Clock1:
      return "1 Hz";
    case ClockSelection::Clock10:
      return "10 Hz";
    case ClockSelection::None:
      break;
  }
  return "manual, one time unit a press";
}

void appendLine(std::string& out, std::string_view text) { out.append(text).append("\r\n"); }

// Four bits, most significant first: a value of 6 gives "b0110" followed by a space and the id.
void appendVector(std::string& out, std::uint8_t value, char id) {
  const char line[] = {'b',
                       (value >> 3 & 1) != 0 ? '1' : '0',
                       (value >> 2 & 1) != 0 ? '1' : '0',
                       (value >> 1 & 1) != 0 ? '1' : '0',
                       (value & 1) != 0 ? '1' : '0',
                       ' ',
                       id,
                       '\r',
                       '\n'};
  out.append(line, sizeof line);
}

void appendBit(std::string& out, bool value, char id) {
  const char line[] = {value ? '1' : '0', id, '\r', '\n'};
  out.append(line, sizeof line);
}

void appendTime(std::string& out, std::uint64_t time) {
  // One byte for '#' and twenty for the digits of the largest 64-bit value.
  char digits[21];
  digits[0] = '#';
  const std::to_chars_result end = std::to_chars(digits + 1, digits + sizeof digits, time);
  out.append(digits, end.ptr).append("\r\n");
}

void appendVariable(std::string& out, std::string_view kind, int width, char id,
                    std::string_view name) {
  // Only widths 4 and 1 occur here; any other width would be written as 1.
  out.append("$var ").append(kind).append(width == 4 ? " 4 " : " 1 ");
  out.push_back(id);
  out.append(" ").append(name).append(" $end\r\n");
}

}  // namespace

void VcdWriter::appendHeader(std::string& out, std::uint8_t firstIn, const MachineState& start) {
  out.append("$version REZaro rezaro-run ").append(VersionText).append(" $end\r\n");
  out.append("$comment clock: ").append(clockName(clock_)).append(" $end\r\n");
  out.append("$timescale ").append(timescale(clock_)).append(" $end\r\n");
  appendLine(out, "$scope module rezaro $end");
  appendVariable(out, "wire", 4, IdA, "a");
  appendVariable(out, "wire", 4, IdB, "b");
  appendVariable(out, "wire", 1, IdCarry, "carry");
  appendVariable(out, "wire", 4, IdOut, "out");
  appendVariable(out, "wire", 4, IdPc, "pc");
  appendVariable(out, "wire", 4, IdIn, "in");
  if (beep_) {
    appendVariable(out, "event", 1, IdBeep, "beep");
  }
  appendLine(out, "$upscope $end");
  appendLine(out, "$enddefinitions $end");
  appendTime(out, 0);
  appendLine(out, "$dumpvars");
  last_ = start;
  lastIn_ = firstIn;
  lastTime_ = 0;
  appendVector(out, last_.a, IdA);
  appendVector(out, last_.b, IdB);
  appendBit(out, last_.carry, IdCarry);
  appendVector(out, last_.out, IdOut);
  appendVector(out, last_.pc, IdPc);
  appendVector(out, lastIn_, IdIn);
  appendLine(out, "$end");
}

void VcdWriter::appendClock(std::string& out, const ClockRecord& record) {
  const MachineState& state = record.after;
  // Without a beep, a clock that changes nothing writes nothing, not even its timestamp; with a
  // beep, every clock writes at least the event.
  if (!beep_ && state == last_ && record.in == lastIn_) {
    return;
  }
  appendTime(out, record.clock);
  // Remembered so that appendEnd does not repeat a timestamp that is already written.
  lastTime_ = record.clock;
  if (state.a != last_.a) {
    appendVector(out, state.a, IdA);
  }
  if (state.b != last_.b) {
    appendVector(out, state.b, IdB);
  }
  if (state.carry != last_.carry) {
    appendBit(out, state.carry, IdCarry);
  }
  if (state.out != last_.out) {
    appendVector(out, state.out, IdOut);
  }
  if (state.pc != last_.pc) {
    appendVector(out, state.pc, IdPc);
  }
  if (record.in != lastIn_) {
    appendVector(out, record.in, IdIn);
  }
  if (beep_) {
    appendBit(out, true, IdBeep);
  }
  last_ = state;
  lastIn_ = record.in;
}

void VcdWriter::appendEnd(std::string& out, std::uint64_t clocks) const {
  // Example: for a run of 5 clocks whose last change came at clock 3, "#5" is added; if clock 5
  // changed something, nothing is added.
  if (clocks > lastTime_) {
    appendTime(out, clocks);
  }
}

}  // namespace rezaro
