/*
 * Formats a run as comma-separated text. The header row is written once, then one row per
 * ClockRecord. Each field is an unsigned decimal followed by a comma, and the last field is
 * followed by CR LF. Every row is appended to the caller's string.
 */
#include "runner/trace_csv.h"

#include <charconv>
#include <cstdint>

namespace rezaro {

namespace {

// `value` and the comma or line end behind it.
void appendField(std::string& out, std::uint64_t value, char behind) {
  // Twenty digits hold the largest 64-bit value, 18446744073709551615, so to_chars always finds
  // room here.
  char digits[20];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end.ptr);
  out.push_back(behind);
}

}  // namespace

void appendCsvTraceHeader(std::string& out) {
  out.append("step,address,code,a,b,carry,out,pc,in\r\n");
}

void appendCsvTraceRow(std::string& out, const ClockRecord& record) {
  appendField(out, record.clock, ',');
  appendField(out, record.address, ',');
  appendField(out, record.code, ',');
  appendField(out, record.after.a, ',');
  appendField(out, record.after.b, ',');
  appendField(out, record.after.carry ? 1U : 0U, ',');
  appendField(out, record.after.out, ',');
  appendField(out, record.after.pc, ',');
  // The last field takes '\r' as its separator, and the following push_back completes the CR LF
  // line end.
  appendField(out, record.in, '\r');
  out.push_back('\n');
}

}  // namespace rezaro
