// The embedding API's programs and machine: the image reader and writer, the
// disassembler and the processor, with the embedding API's own types.
#include <string>
#include <utility>

#include "embed/conversions.h"
#include "embed/rezaro.h"
#include "encoding/disassembler.h"
#include "image/image_format.h"
#include "image/image_reader.h"
#include "processor/processor.h"
#include "runner/runner_texts.h"

namespace rezaro::embed {

namespace {

// Copies the sixteen codes as they are and converts the clock and beep settings to the embedding
// types.
Program programOf(const ProgramImage& image) { return {image.codes, settingsOf(image.settings)}; }

MachineState embedState(const rezaro::MachineState& state) {
  return {state.a, state.b, state.out, state.pc, state.carry};
}

// Keeps every clock of a run as a Step.
class StepRecorder final : public ClockObserver {
 public:
  // Holds a reference, so the vector must outlive the recorder. In run, it is the result's own
  // steps.
  explicit StepRecorder(std::vector<Step>& steps) : steps_(steps) {}
  bool observe(const ClockRecord& record) override {
    steps_.push_back(
        {record.clock, record.address, record.code, record.in, embedState(record.after)});
    // Always returns true, so recording never asks the run to stop.
    return true;
  }

 private:
  std::vector<Step>& steps_;
};

}  // namespace

std::variant<Program, ImageError> readImage(std::string_view bytes) {
  const std::variant<ProgramImage, rezaro::ImageError> read = rezaro::readImage(bytes);
  if (const auto* image = std::get_if<ProgramImage>(&read)) {
    return programOf(*image);
  }
  // Both texts are built from the same error, so English and Japanese always describe one problem
  // and line.
  const auto& error = std::get<rezaro::ImageError>(read);
  return ImageError{static_cast<ImageProblem>(error.problem), error.line,
                    describeImageError(error, TextForm::English),
                    describeImageError(error, TextForm::Japanese)};
}

std::string formatImage(const Program& program) {
  return std::string(rezaro::formatImage(imageOf(program)).view());
}

Disassembly disassemble(const Program& program) {
  rezaro::Disassembly disassembly = rezaro::disassemble(imageOf(program));
  // Disassembly round-trips exactly when no slot had to be replaced by a NOP.
  const bool roundTrip = disassembly.unwritableSlots.empty();
  return {std::move(disassembly.source), roundTrip, std::move(disassembly.unwritableSlots)};
}

Machine::Machine(const Program& program) : program_(program) {}

void Machine::reset() { restore({}, 0); }

void Machine::restore(const MachineState& state, std::uint64_t clocks) {
  state_ = state;
  clocks_ = clocks;
  // The restored state's halt is unknown until a clock runs, so it is cleared here.
  halted_ = false;
}

std::optional<Step> Machine::step(std::uint8_t in) {
  if (in > 15) {
    return std::nullopt;
  }
  const Processor processor(program_.codes);
  const MachineState before = state_;
  state_ = embedState(processor.clock(coreState(before), in));
  ++clocks_;
  // Halted when one clock returns every field unchanged: a, b, out, pc and carry.
  halted_ = state_ == before;
  // The step reports the slot and code that ran, taken from `before`, not the pc the clock moved
  // to.
  return Step{clocks_, before.pc, program_.codes[before.pc], in, state_};
}

std::optional<RunResult> Machine::run(const RunRequest& request) {
  const std::optional<InputSchedule> schedule = scheduleOf(request.in, request.schedule);
  if (!schedule) {
    return std::nullopt;
  }
  RunResult result;
  const Processor processor(program_.codes);
  StepRecorder recorder(result.steps);
  ExecutionPlan plan;
  plan.observer = request.recordSteps ? &recorder : nullptr;
  // With breakpoints, one clock at a time, looking at the slot before each.
  const std::uint64_t stride = request.stopBefore == 0 ? request.clocks : 1;
  std::uint64_t left = request.clocks;
  while (left > 0) {
    // The check is skipped before the first clock (left still equals clocks), so a run stopped
    // before slot s can restart there. For example, with bit 3 set and pc 3, slot 3 runs, and the
    // run stops only when pc comes back to 3. A request of 0 clocks never enters the loop and ends
    // as Limit.
    if (left != request.clocks && (request.stopBefore >> state_.pc & 1) != 0) {
      result.stop = RunStop::Breakpoint;
      return result;
    }
    plan.clocks = std::min(stride, left);
    plan.start = coreState(state_);
    plan.clocksBefore = clocks_;
    const ExecutionEnd outcome = processor.run(*schedule, plan);
    // outcome.clocks counts from reset, so the difference is what this call ran. For example,
    // clocks_ 10 and outcome.clocks 15 take 5 from `left`; a halt can end the call sooner.
    left -= outcome.clocks - clocks_;
    clocks_ = outcome.clocks;
    state_ = embedState(outcome.state);
    halted_ = outcome.halted;
    if (halted_) {
      result.stop = RunStop::Halt;
      return result;
    }
  }
  result.stop = RunStop::Limit;
  return result;
}

}  // namespace rezaro::embed
