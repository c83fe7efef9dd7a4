#include "runner/trace_csv.h"

#include <charconv>
#include <cstdint>

namespace rezaro {

namespace {

// `value` and the comma or line end behind it.
char* field(char* at, char* end, std::uint64_t value, char behind) {
  at = std::to_chars(at, end, value).ptr;
  *at++ = behind;
  return at;
}

}  // namespace

void appendCsvTraceHeader(std::string& out) {
  out.append("step,address,code,a,b,carry,out,pc,in\r\n");
}

void appendCsvTraceRow(std::string& out, const ClockRecord& record) {
  char row[64];
  char* const end = row + sizeof row;
  char* at = field(row, end, record.clock, ',');
  at = field(at, end, record.address, ',');
  at = field(at, end, record.code, ',');
  at = field(at, end, record.after.a, ',');
  at = field(at, end, record.after.b, ',');
  at = field(at, end, record.after.carry ? 1U : 0U, ',');
  at = field(at, end, record.after.out, ',');
  at = field(at, end, record.after.pc, ',');
  at = field(at, end, record.in, '\r');
  *at++ = '\n';
  out.append(row, at);
}

}  // namespace rezaro
