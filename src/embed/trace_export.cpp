// The embedding API's traces: a run, with the states a user set by hand,
// through rezaro-run's own trace writer.
#include <memory>
#include <optional>
#include <string>

#include "embed/conversions.h"
#include "embed/rezaro.h"
#include "processor/processor.h"
#include "runner/output_buffer.h"
#include "runner/trace.h"

namespace rezaro::embed {

namespace {

// Keeps what it is given until that passes its limit, and then fails, so
// that the writer stops wanting clocks and the run skips to its end.
class CappedSink final : public ConsoleSink {
 public:
  explicit CappedSink(std::size_t limit) : limit_(limit) {}

  void write(const char* bytes, std::size_t size) override {
    if (failed_ || size > limit_ - bytes_.size()) {
      failed_ = true;
      return;
    }
    bytes_.append(bytes, size);
  }
  [[nodiscard]] bool writeFailed() const override { return failed_; }
  std::string& bytes() { return bytes_; }

 private:
  std::size_t limit_;
  std::string bytes_;
  bool failed_ = false;
};

bool editsInOrder(const std::vector<StateEdit>& edits) {
  for (std::size_t index = 1; index < edits.size(); ++index) {
    if (edits[index].clock <= edits[index - 1].clock) {
      return false;
    }
  }
  return true;
}

// One run of the trace, from one state set by hand to the next.
class EditedRun {
 public:
  EditedRun(const Processor& processor, const InputSchedule& schedule, TraceWriter& writer)
      : processor_(processor), schedule_(schedule), writer_(writer) {}

  // Goes from `from`, where the machine holds `start`, to clock `edit` and
  // replaces the state after it by `state`. A halt before it holds its state
  // until then, as the machine stays where it halted.
  void runToEdit(std::uint64_t from, const rezaro::MachineState& start, const StateEdit& edit) {
    ExecutionPlan plan;
    plan.clocks = edit.clock - from - 1;
    plan.start = start;
    plan.clocksBefore = from;
    plan.observer = &writer_;
    const ExecutionEnd end = processor_.run(schedule_, plan);
    const rezaro::MachineState& held = end.state;
    for (std::uint64_t clock = end.clocks + 1; clock <= edit.clock; ++clock) {
      const ClockRecord record{clock, held.pc, processor_.codes()[held.pc],
                               schedule_.inputAt(clock),
                               clock == edit.clock ? coreState(edit.state) : held};
      if (!writer_.observe(record)) {
        return;
      }
    }
  }

  // The last stretch, which ends as rezaro-run's run does.
  ExecutionEnd runToEnd(std::uint64_t from, const rezaro::MachineState& start,
                        std::uint64_t clocks) {
    ExecutionPlan plan;
    plan.clocks = clocks - from;
    plan.start = start;
    plan.clocksBefore = from;
    plan.observer = &writer_;
    return processor_.run(schedule_, plan);
  }

 private:
  const Processor& processor_;
  const InputSchedule& schedule_;
  TraceWriter& writer_;
};

}  // namespace

std::optional<std::string> writeTrace(const Program& program, const TraceRequest& request) {
  const std::optional<InputSchedule> schedule = scheduleOf(request.in, request.schedule);
  if (!schedule || !editsInOrder(request.edits)) {
    return std::nullopt;
  }
  const Processor processor(program.codes);
  CappedSink sink(request.limit);
  // The writer's buffer is too large for a small stack, such as the page's.
  auto output = std::make_unique<OutputBuffer>(sink, false);
  const auto format = static_cast<rezaro::TraceFormat>(request.format);
  auto writer = std::make_unique<TraceWriter>(*output, TraceStyle{format, false}, imageOf(program),
                                              request.clocks);
  std::uint64_t from = 0;
  rezaro::MachineState start;
  auto edit = request.edits.begin();
  if (edit != request.edits.end() && edit->clock == 0) {
    start = coreState(edit++->state);
  }
  writer->writeHeader(schedule->inputAt(1), start);
  EditedRun run(processor, *schedule, *writer);
  for (; edit != request.edits.end() && edit->clock <= request.clocks; ++edit) {
    run.runToEdit(from, start, *edit);
    from = edit->clock;
    start = coreState(edit->state);
  }
  writer->writeEnd(run.runToEnd(from, start, request.clocks));
  output->flush();
  if (sink.writeFailed()) {
    return std::nullopt;
  }
  return std::move(sink.bytes());
}

}  // namespace rezaro::embed
