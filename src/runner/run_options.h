#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "processor/clock_count.h"
#include "processor/input_schedule.h"
#include "processor/processor.h"

namespace rezaro {

enum class RunnerAction { Run, Disassemble, Check, Help, Version };
enum class TraceFormat {
#define REZARO_TRACE_FORMAT(enumerator, name) enumerator,
#include "runner/trace_format.def"
#undef REZARO_TRACE_FORMAT
};
enum class ReportFormat { Text, Json, Junit, Csv };
enum class TraceShow { All, Final };

// What one rezaro-run command line asks for.
struct RunnerOptions {
  RunnerAction action = RunnerAction::Run;
  std::uint64_t steps = 100;
  InputSchedule schedule;  // no change: the switches stay at 0000
  TraceFormat format = TraceFormat::Text;
  TraceShow show = TraceShow::All;
  Stepping stepping = Stepping::SkipRepeats;
  std::string_view file;  // the first file
  // --check: every file in the order given, the checks file if any, and the
  // report's format.
  std::vector<std::string_view> files;
  std::optional<std::string_view> checksFile;
  ReportFormat report = ReportFormat::Text;
};

enum class OptionProblem {
  UnknownOption,    // `option` is no option of the program
  ValueMissing,     // `option` ends the command line without its value
  ValueUnexpected,  // `option` takes no value, but `value` was given with '='
  Steps,            // `value` is no number of clocks
  Format,           // `value` is none of text, json, vcd and csv
  Show,             // `value` is neither all nor final
  Report,           // `value` is none of text, json, junit and csv
  InShape,          // `part` of the --in `value` is not BITS or BITS@N
  InDigits,         // `part` does not start with four binary digits
  InClock,          // `part` names no clock from 1 to MaxClocks
  InOrder,          // `part` names a clock before that of `earlier`
  InRepeated,       // `part` names the clock of `earlier` again
  NoFile,
  SecondFile,    // `value` is a second file, behind the file `part`, without --check
  NeedsCheck,    // `option` belongs to --check, which is not given
  NotWithCheck,  // `option` belongs to a run, and --check is given
};

// A command line that the program refuses, and the words it refuses; what a
// problem leaves unnamed stays empty.
struct OptionError {
  OptionProblem problem;
  std::string_view option;
  std::string_view value;
  std::string_view part;
  std::string_view earlier;
};

// Reads a command line (argument 0 is the program's name). Options and the
// files may come in any order; "--" ends the options, so that a file name may
// start with a dash. A value follows its option as the next argument or
// behind '='. The last of a repeated option counts. --help and --version end
// the reading where they stand.
[[nodiscard]] std::variant<RunnerOptions, OptionError> readRunnerOptions(
    int argumentCount, const char* const* arguments);

}  // namespace rezaro
