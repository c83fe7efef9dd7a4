/*
 * Reads rezaro-run's command line into RunnerOptions, or into the first OptionError it meets.
 * OptionReader walks the arguments once, sending each one to takeFile or takeOption. An option
 * looks up its kind in Options; flags set fields directly, and values are parsed by takeSteps,
 * takeChoice, takeShow or the --in schedule reader. An error stops the walk, as do --help and
 * --version. Only once the whole line is read does checkCombination test the files and whether
 * run-only or check-only options meet --check.
 */
#include "runner/run_options.h"

#include <array>
#include <optional>

namespace rezaro {

namespace {

// Four binary digits, bit 3 first.
std::optional<std::uint8_t> switchBits(std::string_view text) {
  // Only the first four characters are judged; the caller looks at what follows, which is how
  // BITS@N is split.
  if (text.size() < 4) {
    return std::nullopt;
  }
  std::uint8_t value = 0;
  for (const char c : text.substr(0, 4)) {
    if (c != '0' && c != '1') {
      return std::nullopt;
    }
    // Each digit shifts in from the right: "0110" goes 0, 1, 3, 6.
    value = static_cast<std::uint8_t>(value << 1 | (c == '1' ? 1 : 0));
  }
  return value;
}

struct ScheduleReading {
  InputSchedule schedule;
  std::optional<OptionError> error;
};

// One part of --in: BITS, or BITS@N. `previous` is the part before it.
std::optional<OptionError> addInputPart(InputSchedule& schedule, std::string_view value,
                                        std::string_view part, std::string_view previous) {
  // One error is built up front and its problem is narrowed step by step, so each early return
  // names the test that failed.
  OptionError error{OptionProblem::InShape, "--in", value, part, previous};
  // An empty part, as in "--in=" or "0001,,0010", is a shape error.
  if (part.empty()) {
    return error;
  }
  error.problem = OptionProblem::InDigits;
  const std::optional<std::uint8_t> bits = switchBits(part);
  if (!bits) {
    return error;
  }
  // A bare BITS sets the switches from clock 1 on.
  std::uint64_t clock = 1;
  if (part.size() > 4) {
    error.problem = OptionProblem::InShape;
    // "0101x" fails here; "0101@" passes an empty number on to clockNumber.
    if (part[4] != '@') {
      return error;
    }
    const std::optional<std::uint64_t> named = clockNumber(part.substr(5), 1);
    error.problem = OptionProblem::InClock;
    if (!named) {
      return error;
    }
    clock = *named;
  }
  // Example: "0001,0010" names clock 1 twice, so the second part is InRepeated with "0001" as
  // `earlier`.
  const std::optional<ScheduleError> refused = schedule.add(clock, *bits);
  if (!refused) {
    return std::nullopt;
  }
  // The clock is at least 1 and the bits fit: only the order can be wrong.
  error.problem =
      *refused == ScheduleError::RepeatedClock ? OptionProblem::InRepeated : OptionProblem::InOrder;
  return error;
}

// Splits the value on commas and adds each part in turn, stopping at the first error. Example:
// "0001,0010@3" sets switches 1 from clock 1 and switches 2 from clock 3.
ScheduleReading inputSchedule(std::string_view value) {
  ScheduleReading reading;
  std::string_view rest = value;
  std::string_view previous;
  while (!reading.error) {
    // A trailing comma leaves an empty last part, which addInputPart refuses as InShape.
    const std::size_t comma = rest.find(',');
    const std::string_view part = rest.substr(0, comma);
    reading.error = addInputPart(reading.schedule, value, part, previous);
    if (comma == std::string_view::npos) {
      break;
    }
    // `previous` is always the part just added, so order errors name their neighbour.
    previous = part;
    rest.remove_prefix(comma + 1);
  }
  return reading;
}

// The values of --format and --report, in the order of their enums.
constexpr std::array TraceFormatNames = {
#define REZARO_TRACE_FORMAT(enumerator, name) std::string_view(name),
#include "runner/trace_format.def"
#undef REZARO_TRACE_FORMAT
};
// The positions must follow ReportFormat's enumerators, since takeChoice casts the index to the
// enum.
constexpr std::array<std::string_view, 4> ReportFormatNames = {"text", "json", "junit", "csv"};

enum class OptionKind { Flag, Valued, Unknown };

struct OptionName {
  std::string_view name;
  OptionKind kind;
};

// Every option name the program knows; any other name is UnknownOption.
constexpr OptionName Options[] = {
    {"--steps", OptionKind::Valued},     {"--in", OptionKind::Valued},
    {"--format", OptionKind::Valued},    {"--show", OptionKind::Valued},
    {"--every-clock", OptionKind::Flag}, {"--disassemble", OptionKind::Flag},
    {"--check", OptionKind::Flag},       {"--checks", OptionKind::Valued},
    {"--report", OptionKind::Valued},    {"--help", OptionKind::Flag},
    {"--version", OptionKind::Flag},
};

// The options that only a run takes, and those that only --check takes.
bool isRunOption(std::string_view name) {
  // These sets decide NotWithCheck and NeedsCheck; --help, --version and --check belong to
  // neither.
  return name == "--steps" || name == "--in" || name == "--format" || name == "--show" ||
         name == "--every-clock" || name == "--disassemble";
}

bool isCheckOption(std::string_view name) { return name == "--checks" || name == "--report"; }

OptionKind kindOf(std::string_view name) {
  for (const OptionName& option : Options) {
    if (option.name == name) {
      return option.kind;
    }
  }
  return OptionKind::Unknown;
}

// Reads the command line one argument at a time.
class OptionReader {
 public:
  OptionReader(int argumentCount, const char* const* arguments)
      : arguments_(arguments), count_(argumentCount) {}

  std::variant<RunnerOptions, OptionError> read() {
    bool optionsEnded = false;
    // next_ starts at 0 and is incremented first, so argument 0, the program's name, is skipped.
    while (!error_ && !finished_ && ++next_ < count_) {
      const std::string_view argument = arguments_[next_];
      // A lone "-" and any argument not starting with '-' are files; after "--", every argument is
      // one.
      if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
        takeFile(argument);
      } else if (argument == "--") {
        optionsEnded = true;
      } else {
        takeOption(argument);
      }
    }
    // --help and --version skip checkCombination, so they need no file.
    if (!error_ && !finished_) {
      checkCombination();
    }
    if (error_) {
      return *error_;
    }
    return options_;
  }

 private:
  void takeFile(std::string_view name) {
    // The first file is also kept as `file`, the one a run or disassembly uses.
    if (options_.files.empty()) {
      options_.file = name;
    }
    options_.files.push_back(name);
  }

  // Whether the options and files read belong together, once all are read.
  void checkCombination() {
    // The order of these tests decides which problem wins: a missing file first, then a run option
    // under --check, then a check option without it, then a second file.
    if (options_.files.empty()) {
      error_ = OptionError{OptionProblem::NoFile, {}, {}, {}, {}};
    } else if (check_ && runOption_.data() != nullptr) {
      error_ = OptionError{OptionProblem::NotWithCheck, runOption_, {}, {}, {}};
    } else if (check_) {
      options_.action = RunnerAction::Check;
    } else if (checkOption_.data() != nullptr) {
      error_ = OptionError{OptionProblem::NeedsCheck, checkOption_, {}, {}, {}};
    } else if (options_.files.size() > 1) {
      // SecondFile puts the extra file in `value` and the first file in `part`.
      error_ = OptionError{OptionProblem::SecondFile, {}, options_.files[1], options_.file, {}};
    }
  }

  void noteOption(std::string_view name) {
    // Only the first run-only and the first check-only option are kept, and the error later names
    // them.
    if (isRunOption(name) && runOption_.data() == nullptr) {
      runOption_ = name;
    }
    if (isCheckOption(name) && checkOption_.data() == nullptr) {
      checkOption_ = name;
    }
  }

  void takeOption(std::string_view argument) {
    // Only the first '=' splits, so "--checks=a=b" names the file "a=b".
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const OptionKind kind = kindOf(name);
    // Names are noted before their kind is judged; an unknown name belongs to neither set, so it
    // is never noted.
    noteOption(name);
    if (kind == OptionKind::Unknown) {
      error_ = OptionError{OptionProblem::UnknownOption, argument, {}, {}, {}};
    } else if (kind == OptionKind::Flag && equals != std::string_view::npos) {
      error_ =
          OptionError{OptionProblem::ValueUnexpected, name, argument.substr(equals + 1), {}, {}};
    } else if (kind == OptionKind::Flag) {
      takeFlag(name);
    } else if (equals != std::string_view::npos) {
      takeValue(name, argument.substr(equals + 1));
    } else if (next_ + 1 < count_) {
      // Without '=', the next argument is the value even if it starts with a dash, and the reading
      // skips past it.
      takeValue(name, arguments_[++next_]);
    } else {
      error_ = OptionError{OptionProblem::ValueMissing, name, {}, {}, {}};
    }
  }

  void takeFlag(std::string_view name) {
    if (name == "--every-clock") {
      options_.stepping = Stepping::EveryClock;
    } else if (name == "--disassemble") {
      options_.action = RunnerAction::Disassemble;
    } else if (name == "--check") {
      check_ = true;
    } else {
      // Only --help and --version are left here; either one ends the reading.
      options_.action = name == "--help" ? RunnerAction::Help : RunnerAction::Version;
      finished_ = true;
    }
  }

  void takeValue(std::string_view name, std::string_view value) {
    if (name == "--steps") {
      takeSteps(value);
    } else if (name == "--in") {
      ScheduleReading reading = inputSchedule(value);
      // The error of the whole --in value is taken as it is, so a later --in that reads cleanly
      // clears an earlier one's error.
      error_ = reading.error;
      options_.schedule = std::move(reading.schedule);
    } else if (name == "--format") {
      takeChoice(name, value, TraceFormatNames, options_.format, OptionProblem::Format);
    } else if (name == "--checks") {
      // Any text is taken as the checks file's name; a repeated --checks keeps the last.
      options_.checksFile = value;
    } else if (name == "--report") {
      takeChoice(name, value, ReportFormatNames, options_.report, OptionProblem::Report);
    } else {
      takeShow(value);
    }
  }

  void takeSteps(std::string_view value) {
    const std::optional<std::uint64_t> steps = clockNumber(value, 0);
    if (!steps) {
      error_ = OptionError{OptionProblem::Steps, "--steps", value, {}, {}};
      return;
    }
    options_.steps = *steps;
  }

  // A named value among `names`, in the order of the enum it chooses.
  template <typename Choice, std::size_t Count>
  void takeChoice(std::string_view name, std::string_view value,
                  const std::array<std::string_view, Count>& names, Choice& choice,
                  OptionProblem problem) {
    // Example: --report=junit matches position 2, giving ReportFormat::Junit.
    for (std::size_t at = 0; at < Count; ++at) {
      if (value == names[at]) {
        choice = static_cast<Choice>(at);
        return;
      }
    }
    error_ = OptionError{problem, name, value, {}, {}};
  }

  void takeShow(std::string_view value) {
    if (value == "all" || value == "final") {
      options_.show = value == "all" ? TraceShow::All : TraceShow::Final;
    } else {
      error_ = OptionError{OptionProblem::Show, "--show", value, {}, {}};
    }
  }

  const char* const* arguments_;
  int count_;
  // The index of the argument being read; 0 is the program's name.
  int next_ = 0;
  // Set by --help and --version; stops the reading and skips checkCombination.
  bool finished_ = false;
  // Set by --check; the action is chosen only in checkCombination.
  bool check_ = false;
  std::string_view runOption_;    // the first option given that only a run takes
  std::string_view checkOption_;  // the first option given that only --check takes
  RunnerOptions options_;
  // The first problem met; the walk stops as soon as it is set.
  std::optional<OptionError> error_;
};

}  // namespace

std::variant<RunnerOptions, OptionError> readRunnerOptions(int argumentCount,
                                                           const char* const* arguments) {
  return OptionReader(argumentCount, arguments).read();
}

}  // namespace rezaro
