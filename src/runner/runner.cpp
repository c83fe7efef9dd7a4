/*
 * Carries out one rezaro-run command. Runner sets up buffered standard output and standard error,
 * with text printers for the user's language, reads the options and dispatches on the action.
 * Option errors go to standard error with the usage status, help and version to standard output,
 * and --check to checkFiles. Otherwise the one file is loaded as an image or a source, then
 * disassembled or run with a TraceWriter watching its clocks. Once the command ends, standard
 * output is flushed, and a failed write turns any status into OutputFailedExitStatus.
 */
#include "runner/runner.h"

#include <optional>
#include <string>
#include <variant>

#include "diagnostics/console_style.h"
#include "diagnostics/version.h"
#include "encoding/disassembler.h"
#include "processor/processor.h"
#include "runner/check_runner.h"
#include "runner/check_texts.h"
#include "runner/output_buffer.h"
#include "runner/program_loader.h"
#include "runner/run_options.h"
#include "runner/runner_texts.h"
#include "runner/trace.h"
#include "source/host_source.h"

namespace rezaro {

namespace {

namespace texts = runner_texts;

// What the value of an option should look like.
const RunnerText& expectedForm(std::string_view option) {
  // --format is the fallback: any option not named here, besides --show, gets formatForm.
  if (option == "--steps") {
    return texts::stepsForm;
  }
  if (option == "--in") {
    return texts::inForm;
  }
  if (option == "--checks") {
    return check_texts::checksForm;
  }
  if (option == "--report") {
    return texts::reportForm;
  }
  return option == "--show" ? texts::showForm : texts::formatForm;
}

void reportOptionError(const OptionError& error, TextPrinter& printer) {
  const TextFill option{error.option, true};
  const TextFill value{error.value, true};
  const TextFill part{error.part, true};
  const TextFill earlier{error.earlier, true};
  // Each problem prints only the fields that OptionError fills for it; SecondFile names the first
  // file (`part`) before the extra one (`value`).
  switch (error.problem) {
    case OptionProblem::UnknownOption:
      return printer.print(texts::unknownOption, {option});
    case OptionProblem::ValueMissing:
      return printer.print(texts::valueMissing,
                           {option, {printer.form(expectedForm(error.option))}});
    case OptionProblem::ValueUnexpected:
      return printer.print(texts::valueUnexpected, {option, value});
    case OptionProblem::Steps:
    case OptionProblem::Format:
    case OptionProblem::Show:
    case OptionProblem::Report:
      return printer.print(texts::badValue,
                           {option, value, {printer.form(expectedForm(error.option))}});
    case OptionProblem::InShape:
      return printer.print(texts::inShape, {value, part});
    case OptionProblem::InDigits:
      return printer.print(texts::inDigits, {value, part});
    case OptionProblem::InClock:
      return printer.print(texts::inClock, {value, part});
    case OptionProblem::InOrder:
      return printer.print(texts::inOrder, {value, part, earlier});
    case OptionProblem::InRepeated:
      return printer.print(texts::inRepeated, {value, part, earlier});
    case OptionProblem::NoFile:
      return printer.print(texts::noFile);
    case OptionProblem::SecondFile:
      return printer.print(texts::secondFile, {part, value});
    case OptionProblem::NeedsCheck:
      return printer.print(check_texts::needsCheck, {option});
    case OptionProblem::NotWithCheck:
      return printer.print(check_texts::notWithCheck, {option});
  }
}

// Outside texts in the locale's set, names quoted where a person reads them.
OutsideTexts outsideTexts(ConsoleSink& sink, const TerminalFacts& facts) {
  return {outsideCharsetFor(sink.localeCharset()), outsideCharsetFor(sink.namesCharset()),
          facts.terminal};
}

std::string slotList(const std::vector<int>& slots) {
  std::string list;
  for (const int slot : slots) {
    // Example: {3, 12} gives "3, 12"; no slots give an empty string.
    list += (list.empty() ? "" : ", ") + std::to_string(slot);
  }
  return list;
}

// A run's end and the record of its last clock, if it ran one.
struct LastClock {
  std::optional<ClockRecord> record;
  ExecutionEnd end;
};

// Runs all but the last clock at full speed and watches only the last one. A
// run that halts earlier ends on a clock that left the state as it found it,
// which the state it ends in tells.
LastClock runToLastClock(const Processor& processor, const InputSchedule& schedule,
                         ExecutionPlan plan) {
  // With no clocks to run there is nothing to watch, so the run is passed through unobserved.
  if (plan.clocks == 0) {
    return {std::nullopt, processor.run(schedule, plan)};
  }
  // All clocks but the last run unobserved; example: 100 steps run 99 fast, then one watched.
  --plan.clocks;
  const ExecutionEnd before = processor.run(schedule, plan);
  // A halt before the last clock: its record is built from the state it ended in, the code at that
  // pc and the input scheduled for that clock.
  if (before.halted) {
    const MachineState& state = before.state;
    return {ClockRecord{before.clocks, state.pc, processor.codes()[state.pc],
                        schedule.inputAt(before.clocks), state},
            before};
  }
  // One watched clock from where the rest of the run left the machine.
  struct Keeper final : ClockObserver {
    bool observe(const ClockRecord& seen) override {
      record = seen;
      return true;
    }
    std::optional<ClockRecord> record;
  } keeper;
  // The watched clock resumes from the saved state and clock count, so its record carries the true
  // clock number.
  ExecutionPlan last;
  last.clocks = 1;
  last.start = before.state;
  last.clocksBefore = before.clocks;
  last.observer = &keeper;
  const ExecutionEnd end = processor.run(schedule, last);
  return {keeper.record, end};
}

// One run of the program, with standard output and standard error.
class Runner {
 public:
  // The order in which the members are declared matters: facts and style come before output_,
  // which takes outputStyle_.immediate, and each printer comes after the buffer and form it uses.
  explicit Runner(RunnerIo io)
      : io_(io),
        outputFacts_(io.host.console().terminalFacts()),
        errorFacts_(io.errors.terminalFacts()),
        outputStyle_(chooseConsoleStyle(outputFacts_)),
        output_(io.host.console(), outputStyle_.immediate),
        errorOutput_(io.errors, chooseConsoleStyle(errorFacts_).immediate),
        errorForm_(textFormFor(io.language, io.errors.localeCharset())),
        outputTexts_(output_, textFormFor(io.language, io.host.console().localeCharset()),
                     outsideTexts(io.host.console(), outputFacts_)),
        errorTexts_(errorOutput_, errorForm_, outsideTexts(io.errors, errorFacts_)) {}

  // The status of the run, unless what it printed did not all arrive.
  int run(int argumentCount, const char* const* arguments) {
    const int status = runCommand(argumentCount, arguments);
    // The flush comes before failed() is asked, so bytes still in the buffer are judged too.
    output_.flush();
    if (!output_.failed()) {
      return status;
    }
    // The complaint goes through the standard error buffer, which is apart from the output that
    // failed.
    errorTexts_.print(texts::outputNotWritten);
    return OutputFailedExitStatus;
  }

 private:
  int runCommand(int argumentCount, const char* const* arguments) {
    const std::variant<RunnerOptions, OptionError> read =
        readRunnerOptions(argumentCount, arguments);
    if (const OptionError* error = std::get_if<OptionError>(&read)) {
      reportOptionError(*error, errorTexts_);
      // The options are refused before any file is opened.
      return UsageRefusedExitStatus;
    }
    const RunnerOptions& options = std::get<RunnerOptions>(read);
    switch (options.action) {
      case RunnerAction::Help:
        outputTexts_.print(texts::help);
        return CompletedExitStatus;
      case RunnerAction::Version:
        // appendText turns the closing line feed into CR LF, as in every other line.
        for (const std::string_view piece :
             {std::string_view("rezaro-run "), std::string_view(VersionText),
              std::string_view("\n")}) {
          output_.appendText(piece);
        }
        return CompletedExitStatus;
      case RunnerAction::Check:
        // --check shares the same output buffer and printers; its machine-report messages are
        // English for an English user and Japanese otherwise.
        return checkFiles(
            options,
            {files_, io_.host.console(), outputFacts_, output_, outputTexts_, errorTexts_,
             io_.language == UserLanguage::English ? TextForm::English : TextForm::Japanese});
      case RunnerAction::Disassemble:
      case RunnerAction::Run:
        break;
    }
    return runFile(options);
  }

  int runFile(const RunnerOptions& options) {
    // The copy gives the loaders a null-terminated name, which the string_view into argv does not
    // promise.
    const std::string file(options.file);
    const LoadedProgram loaded =
        namesImageFile(file)
            ? loadImageFile(file.c_str(), files_)
            : loadSourceFile(file.c_str(), files_, io_.host.console(), outputFacts_);
    switch (loaded.problem) {
      case LoadProblem::NotOpened:
        errorTexts_.print(texts::fileNotOpened, {{file, true}});
        return FileRefusedExitStatus;
      case LoadProblem::NotRead:
        errorTexts_.print(texts::fileNotRead, {{file, true}});
        return FileRefusedExitStatus;
      case LoadProblem::Malformed:
        errorTexts_.print(texts::imageProblem,
                          {{file, true}, {describeImageError(loaded.imageError, errorForm_)}});
        return FileRefusedExitStatus;
      case LoadProblem::SourceErrors:
        // A source with errors prints its listing on standard output and exits with the usage
        // status.
        output_.append(loaded.listing);
        return UsageRefusedExitStatus;
      case LoadProblem::None:
        break;
    }
    if (options.action == RunnerAction::Disassemble) {
      return printDisassembly(file, loaded.program);
    }
    return runProgram(options, loaded.program);
  }

  int printDisassembly(std::string_view file, const ProgramImage& program) {
    const Disassembly disassembly = disassemble(program);
    output_.appendText(disassembly.source);
    // The disassembly is flushed before the slot warning, so it is written out ahead of it.
    output_.flush();
    if (!disassembly.unwritableSlots.empty()) {
      errorTexts_.print(texts::unwritableSlots,
                        {{file, true}, {slotList(disassembly.unwritableSlots)}});
    }
    return CompletedExitStatus;
  }

  int runProgram(const RunnerOptions& options, const ProgramImage& program) {
    const Processor processor(program.codes);
    // Lamps only where a person looks at the table, on a terminal that shows them.
    const TraceStyle style{options.format, options.format == TraceFormat::Text &&
                                               outputFacts_.terminal && outputStyle_.readableTexts};
    TraceWriter writer(output_, style, program, options.steps);
    ExecutionPlan plan;
    plan.clocks = options.steps;
    plan.stepping = options.stepping;
    // The header shows the switches as scheduled for clock 1.
    const std::uint8_t firstIn = options.schedule.inputAt(1);
    if (options.show == TraceShow::All) {
      writer.writeHeader(firstIn);
      plan.observer = &writer;
    } else if (writer.showsLastClock()) {
      writer.writeHeader(firstIn);
      const LastClock last = runToLastClock(processor, options.schedule, plan);
      if (last.record) {
        writer.observe(*last.record);
      }
      writer.writeEnd(last.end);
      return CompletedExitStatus;
    }
    // With --show=all the writer observes every clock; with final and no last clock shown, only
    // the end is written.
    writer.writeEnd(processor.run(options.schedule, plan));
    return CompletedExitStatus;
  }

  RunnerIo io_;
  // Opens files through the same host whose console is standard output.
  HostSource files_{io_.host};
  TerminalFacts outputFacts_;
  TerminalFacts errorFacts_;
  ConsoleStyle outputStyle_;
  OutputBuffer output_;
  OutputBuffer errorOutput_;
  TextForm errorForm_;
  TextPrinter outputTexts_;
  TextPrinter errorTexts_;
};

}  // namespace

int runRezaroRun(int argumentCount, const char* const* arguments, RunnerIo io) {
  // The Runner is a temporary, so both of its buffers are flushed by their destructors before this
  // returns.
  return Runner(io).run(argumentCount, arguments);
}

}  // namespace rezaro
