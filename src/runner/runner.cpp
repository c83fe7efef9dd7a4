#include "runner/runner.h"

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

namespace rezaro {

namespace {

namespace texts = runner_texts;

// What the value of an option should look like.
const RunnerText& expectedForm(std::string_view option) {
  if (option == "--steps") {
    return texts::stepsForm;
  }
  if (option == "--in") {
    return texts::inForm;
  }
  if (option == "--checks") {
    return check_texts::checksForm;
  }
  return option == "--show" ? texts::showForm : texts::formatForm;
}

void reportOptionError(const OptionError& error, TextPrinter& printer) {
  const TextFill option{error.option, true};
  const TextFill value{error.value, true};
  const TextFill part{error.part, true};
  const TextFill earlier{error.earlier, true};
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

// Japanese as the console shows it: UTF-8 on a UTF-8 terminal, else Shift_JIS.
TextForm textForm(UserLanguage language, const ConsoleStyle& style) {
  if (language == UserLanguage::English) {
    return TextForm::English;
  }
  return style.readableTexts ? TextForm::Japanese : TextForm::ShiftJis;
}

std::string slotList(const std::vector<int>& slots) {
  std::string list;
  for (const int slot : slots) {
    list += (list.empty() ? "" : ", ") + std::to_string(slot);
  }
  return list;
}

// One run of the program, with standard output and standard error.
class Runner {
 public:
  explicit Runner(RunnerIo io)
      : io_(io),
        outputFacts_(io.host.console().terminalFacts()),
        outputStyle_(chooseConsoleStyle(outputFacts_)),
        errorStyle_(chooseConsoleStyle(io.errors.terminalFacts())),
        output_(io.host.console(), outputStyle_.immediate),
        errorOutput_(io.errors, errorStyle_.immediate),
        errorForm_(textForm(io.language, errorStyle_)),
        outputTexts_(output_, textForm(io.language, outputStyle_)),
        errorTexts_(errorOutput_, errorForm_) {}

  int run(int argumentCount, const char* const* arguments) {
    const std::variant<RunnerOptions, OptionError> read =
        readRunnerOptions(argumentCount, arguments);
    if (const OptionError* error = std::get_if<OptionError>(&read)) {
      reportOptionError(*error, errorTexts_);
      return UsageRefused;
    }
    const RunnerOptions& options = std::get<RunnerOptions>(read);
    switch (options.action) {
      case RunnerAction::Help:
        outputTexts_.print(texts::help);
        return RunCompleted;
      case RunnerAction::Version:
        for (const std::string_view piece :
             {std::string_view("rezaro-run "), std::string_view(VersionText),
              std::string_view("\n")}) {
          output_.appendText(piece);
        }
        return RunCompleted;
      case RunnerAction::Check:
        return runChecks(options, {io_.host, outputFacts_, output_, outputTexts_, errorTexts_,
                                   io_.language == UserLanguage::English ? TextForm::English
                                                                         : TextForm::Japanese});
      case RunnerAction::Disassemble:
      case RunnerAction::Run:
        break;
    }
    return runFile(options);
  }

 private:
  int runFile(const RunnerOptions& options) {
    const std::string file(options.file);
    const LoadedProgram loaded = namesImageFile(file)
                                     ? loadImageFile(file.c_str(), io_.host)
                                     : loadSourceFile(file.c_str(), io_.host, outputFacts_);
    switch (loaded.problem) {
      case LoadProblem::NotOpened:
        errorTexts_.print(texts::fileNotOpened, {{file, true}});
        return FileRefused;
      case LoadProblem::NotRead:
        errorTexts_.print(texts::fileNotRead, {{file, true}});
        return FileRefused;
      case LoadProblem::Malformed:
        errorTexts_.print(texts::imageProblem,
                          {{file, true}, {describeImageError(loaded.imageError, errorForm_)}});
        return FileRefused;
      case LoadProblem::SourceErrors:
        output_.append(loaded.listing);
        return UsageRefused;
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
    output_.flush();
    if (!disassembly.unwritableSlots.empty()) {
      errorTexts_.print(texts::unwritableSlots,
                        {{file, true}, {slotList(disassembly.unwritableSlots)}});
    }
    return RunCompleted;
  }

  int runProgram(const RunnerOptions& options, const ProgramImage& program) {
    const Processor processor(program.codes);
    // Lamps only where a person looks at the table, on a terminal that shows them.
    const TraceStyle style{options.format, options.format == TraceFormat::Text &&
                                               outputFacts_.terminal && outputStyle_.readableTexts};
    TraceWriter writer(output_, style, program.codes, options.steps);
    RunPlan plan;
    plan.clocks = options.steps;
    plan.stepping = options.stepping;
    if (options.show == TraceShow::All) {
      writer.writeHeader();
      plan.observer = &writer;
    }
    writer.writeEnd(processor.run(options.schedule, plan));
    return RunCompleted;
  }

  RunnerIo io_;
  TerminalFacts outputFacts_;
  ConsoleStyle outputStyle_;
  ConsoleStyle errorStyle_;
  OutputBuffer output_;
  OutputBuffer errorOutput_;
  TextForm errorForm_;
  TextPrinter outputTexts_;
  TextPrinter errorTexts_;
};

}  // namespace

int runRezaroRun(int argumentCount, const char* const* arguments, RunnerIo io) {
  return Runner(io).run(argumentCount, arguments);
}

}  // namespace rezaro
