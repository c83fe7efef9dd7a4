#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "processor/processor.h"
#include "runner/output_buffer.h"
#include "runner/run_options.h"

namespace rezaro {

// How a trace is written: its format, and whether the lamps of `out` are
// drawn (● lit, ○ dark) beside its digits, which only a terminal that shows
// UTF-8 gets; without them a trace is ASCII.
struct TraceStyle {
  TraceFormat format = TraceFormat::Text;
  bool lamps = false;
};

// Writes the trace of one run of `codes`: in text, a header, a row a clock and
// the final line; in JSON, an object a line for each clock and one for the
// end. `steps` is the run's limit, which sets the width of the text's first
// column.
class TraceWriter final : public ClockObserver {
 public:
  TraceWriter(OutputBuffer& output, TraceStyle style, const ProgramCodes& codes,
              std::uint64_t steps);

  void writeHeader();
  bool observe(const ClockRecord& record) override;
  void writeEnd(const RunEnd& outcome);

 private:
  void writeTextRow(const ClockRecord& record);
  void writeJsonRow(const ClockRecord& record);
  void writeTextEnd(const RunEnd& outcome);
  void writeJsonEnd(const RunEnd& outcome);

  OutputBuffer& output_;
  TraceStyle style_;
  std::size_t stepWidth_;
  std::array<std::string, 16> statements_;  // each slot's, padded to the column's width
};

}  // namespace rezaro
