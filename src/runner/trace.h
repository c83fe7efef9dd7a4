#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "image/program_image.h"
#include "processor/processor.h"
#include "runner/output_buffer.h"
#include "runner/run_options.h"
#include "runner/trace_vcd.h"

namespace rezaro {

// How a trace is written: its format, and whether the lamps of `out` are
// drawn (● lit, ○ dark) beside its digits, which only a terminal that shows
// UTF-8 gets; without them a trace is ASCII.
struct TraceStyle {
  TraceFormat format = TraceFormat::Text;
  bool lamps = false;
};

// Writes the trace of one run of `program`: in text, a header, a row a clock
// and the final line; in JSON, an object a line for each clock and one for
// the end; as a value change dump or CSV, what trace_vcd.h and trace_csv.h
// say. `steps` is the run's limit, which sets the width of the text's first
// column.
class TraceWriter final : public ClockObserver {
 public:
  TraceWriter(OutputBuffer& output, TraceStyle style, const ProgramImage& program,
              std::uint64_t steps);

  // `firstIn`: the switches during the first clock; `start`: the state the
  // run begins from.
  void writeHeader(std::uint8_t firstIn, const MachineState& start = {});
  bool observe(const ClockRecord& record) override;
  void writeEnd(const ExecutionEnd& outcome);
  // Whether --show final still writes the header and the last clock's row.
  [[nodiscard]] bool showsLastClock() const;

 private:
  void writePending();
  void writeTextRow(const ClockRecord& record);
  void writeJsonRow(const ClockRecord& record);
  void writeTextEnd(const ExecutionEnd& outcome);
  void writeJsonEnd(const ExecutionEnd& outcome);

  OutputBuffer& output_;
  TraceStyle style_;
  std::size_t stepWidth_;
  std::array<std::string, 16> statements_;  // each slot's, padded to the column's width
  VcdWriter vcd_;
  std::string pending_;  // the bytes of the VCD or CSV not yet handed to the output
};

}  // namespace rezaro
