/*
 * Checks rezaro-run against fuzz bytes, each check returning the first broken rule as text, or an
 * empty string when all hold. checkRunnerOptions splits the bytes into words and has
 * readRunnerOptions read them. It then either reads --steps and --in again with its own small
 * parsers (saidBy, decimal, switchChanges) and compares the two readings, or makes sure a refusal
 * quotes only views into those words. checkTrace turns the bytes into a sixteen-code image, a
 * format and a switch schedule, and runs rezaro-run on a MemoryHost. It compares the console bytes
 * with a clock-by-clock run through modelClock, written out as CSV or read back from the VCD dump.
 */
#include "run_invariants.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "image/image_format.h"
#include "platform/memory_host.h"
#include "processor_model.h"
#include "runner/run_options.h"
#include "runner/runner.h"

namespace rezaro::fuzz {

namespace {

using Changes = std::vector<std::pair<std::uint64_t, int>>;

// ---- The command line ----

constexpr std::size_t MostArguments = 16;

// Splits at each NUL and stops after MostArguments words, keeping an empty word between adjacent
// NULs; "a\0\0b" gives "a", "", "b", while a trailing NUL adds no empty word.
std::vector<std::string> argumentsOf(std::string_view bytes) {
  std::vector<std::string> words;
  while (!bytes.empty() && words.size() < MostArguments) {
    const std::size_t end = bytes.find('\0');
    words.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
  }
  return words;
}

// Compares addresses, not text: true only when the view's bytes lie inside one word's own storage,
// which is how a view the reader returns is traced back to the argument it came from.
bool withinAWord(std::string_view view, const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (view.data() >= word.data() && view.data() + view.size() <= word.data() + word.size()) {
      return true;
    }
  }
  return false;
}

// Reads plain digits only, refusing empty text, any other character and any value the moment it
// passes MaxClocks; "0042" runs 0, 0, 4, 42.
std::optional<std::uint64_t> decimal(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  // Leading zeros count for nothing, so a number may be long.
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > MaxClocks) {
      return std::nullopt;
    }
  }
  return value;
}

// --in's value read again: BITS or BITS@N, separated by commas.
std::optional<Changes> switchChanges(std::string_view value) {
  Changes changes;
  for (;;) {
    const std::size_t comma = value.find(',');
    const std::string_view part = value.substr(0, comma);
    // Each part needs four binary digits and, if longer, an '@' right after them; an empty part,
    // as after a trailing comma, is refused.
    if (part.size() < 4 || part.find_first_not_of("01") < 4 ||
        (part.size() > 4 && part[4] != '@')) {
      return std::nullopt;
    }
    // A part without "@N" changes at clock 1 and clock 0 is refused; "1010@3,0001" gives (3, 10)
    // then (1, 1), with no order check here.
    const std::optional<std::uint64_t> clock = part.size() > 4 ? decimal(part.substr(5)) : 1;
    if (!clock || *clock == 0) {
      return std::nullopt;
    }
    // The four bits read in base 2, so the value is 0 to 15.
    changes.emplace_back(*clock, std::stoi(std::string(part.substr(0, 4)), nullptr, 2));
    if (comma == std::string_view::npos) {
      return changes;
    }
    value.remove_prefix(comma + 1);
  }
}

// What the words say of the clocks and the switches, read here once more:
// the last --steps and --in before "--", --help or --version.
struct Said {
  // Set to an empty view when --steps is the last word, with nothing after it.
  std::optional<std::string_view> steps;
  std::optional<std::string_view> in;
};

// Every valued option consumes a value, after '=' or else the next word, so "--format --steps" is
// --format with the value "--steps" and no --steps at all; a later occurrence overwrites an
// earlier one.
Said saidBy(const std::vector<std::string>& words) {
  constexpr std::array<std::string_view, 6> Valued = {"--steps", "--in",     "--format",
                                                      "--show",  "--checks", "--report"};
  Said said;
  for (std::size_t at = 0; at < words.size(); ++at) {
    const std::string_view word = words[at];
    if (word == "--" || word == "--help" || word == "--version") {
      break;
    }
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    bool valued = false;
    for (const std::string_view option : Valued) {
      valued = valued || (word.starts_with("--") && name == option);
    }
    if (!valued) {
      continue;
    }
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = word.substr(equals + 1);
    } else if (++at < words.size()) {
      value = words[at];
    }
    if (name == "--steps") {
      said.steps = value;
    } else if (name == "--in") {
      said.in = value;
    }
  }
  return said;
}

// First the schedule read must have clocks strictly rising from 1 up to MaxClocks and values 0 to
// 15, and every file must be a view into a word; only Run and Disassemble have their steps and
// switches compared.
std::string checkRead(const RunnerOptions& options, const std::vector<std::string>& words) {
  Changes changes;
  std::uint64_t previous = 0;
  for (const InputChange& change : options.schedule.changes()) {
    if (change.fromClock <= previous || change.fromClock > MaxClocks || change.in > 15) {
      return "a switch change out of order or range at clock " + std::to_string(change.fromClock);
    }
    previous = change.fromClock;
    changes.emplace_back(change.fromClock, change.in);
  }
  for (const std::string_view file : options.files) {
    if (!withinAWord(file, words)) {
      return "a file that is no word of the command line";
    }
  }
  if (options.action != RunnerAction::Run && options.action != RunnerAction::Disassemble) {
    return {};
  }
  const Said said = saidBy(words);
  // Without --steps the read must give 100; a value decimal refuses yields no number, which never
  // equals the one read.
  const std::optional<std::uint64_t> steps = said.steps ? decimal(*said.steps) : 100;
  if (steps != options.steps) {
    return "--steps read as " + std::to_string(options.steps) + " from \"" +
           std::string(said.steps.value_or("")) + "\"";
  }
  // Without --in the schedule must be empty.
  if ((said.in ? switchChanges(*said.in) : Changes{}) != changes) {
    return "--in read otherwise from \"" + std::string(said.in.value_or("")) + "\"";
  }
  return {};
}

// Fails on a nonempty view that lies in no word, and on a --steps refusal of a value that decimal
// reads as a clock count from 1 to MaxClocks.
std::string checkRefusal(const OptionError& error, const std::vector<std::string>& words) {
  // The option may be named by the program, as the value's owner.
  const bool optionNamed = error.option.starts_with("--") && error.option.size() > 2 &&
                           error.option.find('=') == std::string_view::npos;
  if (!error.option.empty() && !optionNamed && !withinAWord(error.option, words)) {
    return "a refusal names an option it was not given";
  }
  for (const std::string_view view : {error.value, error.part, error.earlier}) {
    if (!view.empty() && !withinAWord(view, words)) {
      return "a refusal names words it was not given";
    }
  }
  // value_or(0) lets a refusal of zero, of non-digits or of a number past MaxClocks pass.
  if (error.problem == OptionProblem::Steps && decimal(error.value).value_or(0) != 0) {
    return "--steps refused a number of clocks: " + std::string(error.value);
  }
  return {};
}

// ---- The trace ----

constexpr std::size_t SlotCount = 16;

// Collects whatever the runner writes as errors, so any text at all marks a failed trace run.
class ErrorSink final : public ConsoleSink {
 public:
  void write(const char* bytes, std::size_t size) override { text.append(bytes, size); }
  std::string text;
};

struct TraceCase {
  ProgramImage image;
  bool vcd = false;
  std::uint64_t steps = 1;
  Changes changes;
};

// Bytes 0 to 15 are codes; in byte 16, bit 0 picks VCD, bits 1 and 2 modulo 3 the clock selection,
// bit 3 the beep; bytes 17 and 18, low first, give 1 + value % 1024 steps, so 0x05, 0x04 make 1029
// and 6 steps; each later pair adds 1 to 64 clocks and a four-bit value, so the clocks rise
// strictly from at least 1.
TraceCase traceCaseOf(std::string_view bytes) {
  TraceCase trace;
  for (std::size_t slot = 0; slot < SlotCount && slot < bytes.size(); ++slot) {
    trace.image.codes[slot] = static_cast<std::uint8_t>(bytes[slot]);
  }
  // Bytes past the end read as 0.
  const auto byte = [&](std::size_t at) {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0U;
  };
  trace.vcd = (byte(16) & 1) != 0;
  trace.image.settings.clockSelection = static_cast<ClockSelection>((byte(16) >> 1) % 3);
  trace.image.settings.beepEnabled = (byte(16) & 8) != 0;
  trace.steps = 1 + (byte(17) | byte(18) << 8) % 1024;
  std::uint64_t clock = 0;
  // At most 64 changes; an odd last byte is ignored.
  for (std::size_t at = 19; at + 1 < bytes.size() && trace.changes.size() < 64; at += 2) {
    clock += 1 + byte(at) % 64;
    trace.changes.emplace_back(clock, byte(at + 1) & 15);
  }
  return trace;
}

// The pc and the code fetched at the start of a clock, the switches it saw and the state after it.
struct ModelClock {
  int address = 0;
  int code = 0;
  int in = 0;
  ModelState after;
};

// The run clock by clock: up to the steps, or to the clock that halts it.
std::vector<ModelClock> modelRun(const TraceCase& trace) {
  std::vector<ModelClock> clocks;
  ModelState state;
  for (std::uint64_t clock = 1; clock <= trace.steps; ++clock) {
    int in = 0;
    bool laterChange = false;
    // The switches hold the latest change at or before this clock, 0 before the first.
    for (const auto& [from, value] : trace.changes) {
      in = from <= clock ? value : in;
      laterChange = laterChange || from > clock;
    }
    const int code = trace.image.codes[static_cast<std::size_t>(state.pc)];
    const ModelState next = modelClock(state, code, in);
    clocks.push_back({state.pc, code, in, next});
    // A clock that leaves the state as it was counts as the halt unless a switch change is still
    // to come; it is recorded before stopping, and since steps is at least 1 the result is never
    // empty.
    if (next == state && !laterChange) {
      break;
    }
    state = next;
  }
  return clocks;
}

// One CRLF row per clock, numbered from 1, with the state after the clock and the switches it saw
// last; a first clock from pc 0 starts "1,0,".
std::string expectedCsv(const std::vector<ModelClock>& clocks) {
  std::string csv = "step,address,code,a,b,carry,out,pc,in\r\n";
  for (std::size_t at = 0; at < clocks.size(); ++at) {
    const ModelClock& c = clocks[at];
    for (const int value : {static_cast<int>(at + 1), c.address, c.code, c.after.a, c.after.b,
                            c.after.carry, c.after.out, c.after.pc}) {
      csv += std::to_string(value) + ",";
    }
    csv += std::to_string(c.in) + "\r\n";
  }
  return csv;
}

// The values a dump gives its variables, by identifier, at each time.
struct Dump {
  std::vector<std::array<int, 6>> values;  // a, b, carry, out, pc, in at each time
  std::vector<bool> beeps;
  std::string problem;
};

// Characters other than '1' count as 0; "1010" gives 10.
int bitsValue(std::string_view text) {
  int value = 0;
  for (const char c : text) {
    value = value * 2 + (c == '1' ? 1 : 0);
  }
  return value;
}

// Maps the one-letter identifiers a, b, c, o, p, i to the order of Dump::values; any other, the
// beep's t included, gives npos.
std::size_t variableIndex(std::string_view id) {
  constexpr std::string_view Ids = "abcopi";
  return id.size() == 1 ? Ids.find(id[0]) : std::string_view::npos;
}

// Applies one value change line to `now`; false when it is no such line or
// sets a value that did not change.
bool applyChange(std::string_view line, std::array<int, 6>& now, bool& beep) {
  if (line == "1t") {
    beep = true;
    return true;
  }
  std::size_t id = std::string_view::npos;
  int value = 0;
  // Either a scalar "0x" or "1x", or a vector "bBBBB x" of exactly four bits.
  if (line.size() == 2 && (line[0] == '0' || line[0] == '1')) {
    id = variableIndex(line.substr(1));
    value = line[0] - '0';
  } else if (line.size() == 7 && line[0] == 'b' && line[5] == ' ') {
    id = variableIndex(line.substr(6));
    value = bitsValue(line.substr(1, 4));
  }
  // Writing a value that has not changed is refused, so the dump must list changes only.
  if (id == std::string_view::npos || now[id] == value) {
    return false;
  }
  now[id] = value;
  return true;
}

Dump readDump(std::string_view text) {
  Dump dump;
  const std::size_t start = text.find("$dumpvars\r\n");
  if (start == std::string_view::npos) {
    dump.problem = "no $dumpvars";
    return dump;
  }
  text.remove_prefix(start);
  // -1 is no variable's value, so every first write counts as a change.
  std::array<int, 6> now = {-1, -1, -1, -1, -1, -1};
  bool beep = false;
  std::size_t current = 0;  // the time whose changes are being read
  // Stores the current values for each time up to upTo not yet stored; only the first of them
  // carries a beep read, and repeated times carry none.
  const auto close = [&](std::size_t upTo) {
    for (; dump.values.size() <= upTo; beep = false) {
      dump.values.push_back(now);
      dump.beeps.push_back(beep);
    }
  };
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
    // Lines before the first time stamp belong to time 0, so the first stamp must be 1 or more; at
    // time 2, "#5" stores times 2, 3 and 4, the last two repeating the values of time 2.
    if (line.starts_with('#')) {
      const std::size_t time = std::stoul(std::string(line.substr(1)));
      if (time <= current) {
        dump.problem = "time " + std::to_string(time) + " out of order";
        return dump;
      }
      close(time - 1);
      current = time;
    } else if (line != "$dumpvars" && line != "$end" && !applyChange(line, now, beep)) {
      dump.problem = "no value change: \"" + std::string(line) + "\"";
      return dump;
    }
  }
  // Stores the last time read.
  close(current);
  return dump;
}

// Expects one time per clock plus time 0, which holds the default state and the switches of clock
// 1; time t holds the state after clock t and its switches, and a beep exactly at the times after
// 0 when the image enables it.
std::string checkDump(std::string_view text, const TraceCase& trace,
                      const std::vector<ModelClock>& clocks) {
  const Dump dump = readDump(text);
  if (!dump.problem.empty()) {
    return "the dump: " + dump.problem;
  }
  if (dump.values.size() != clocks.size() + 1) {
    return "the dump covers " + std::to_string(dump.values.size()) + " times for " +
           std::to_string(clocks.size()) + " clocks";
  }
  for (std::size_t time = 0; time < dump.values.size(); ++time) {
    const ModelState state = time == 0 ? ModelState{} : clocks[time - 1].after;
    const int in = clocks[time == 0 ? 0 : time - 1].in;
    const std::array<int, 6> expected = {state.a, state.b, state.carry, state.out, state.pc, in};
    if (dump.values[time] != expected) {
      return "the dump's values at time " + std::to_string(time) + " are not the run's";
    }
    if (dump.beeps[time] != (time > 0 && trace.image.settings.beepEnabled)) {
      return "the dump's beep at time " + std::to_string(time) + " is not the image's";
    }
  }
  return {};
}

}  // namespace

// The program's name comes first; the arguments point into words, which outlive the read, so the
// reader's views can be checked against them.
std::string checkRunnerOptions(std::string_view bytes) {
  const std::vector<std::string> words = argumentsOf(bytes);
  std::vector<const char*> arguments = {"rezaro-run"};
  for (const std::string& word : words) {
    arguments.push_back(word.c_str());
  }
  const auto read = readRunnerOptions(static_cast<int>(arguments.size()), arguments.data());
  if (const RunnerOptions* options = std::get_if<RunnerOptions>(&read)) {
    return checkRead(*options, words);
  }
  return checkRefusal(std::get<OptionError>(read), words);
}

// The image is stored as "p.zir" on the memory host; each change goes into --in as four bits, most
// significant first, then its clock, so value 5 at clock 3 is "0101@3".
std::string checkTrace(std::string_view bytes) {
  const TraceCase trace = traceCaseOf(bytes);
  MemoryHost host;
  host.files["p.zir"] = std::string(formatImage(trace.image).view());
  std::vector<std::string> words = {"rezaro-run", "--format", trace.vcd ? "vcd" : "csv", "--steps",
                                    std::to_string(trace.steps)};
  std::string in;
  for (const auto& [clock, value] : trace.changes) {
    in += (in.empty() ? "" : ",") + std::string(1, static_cast<char>('0' + ((value >> 3) & 1))) +
          static_cast<char>('0' + ((value >> 2) & 1)) +
          static_cast<char>('0' + ((value >> 1) & 1)) + static_cast<char>('0' + (value & 1)) + "@" +
          std::to_string(clock);
  }
  // --in is given only when there are changes, so the run keeps its switches at 0 as the model
  // does.
  if (!in.empty()) {
    words.insert(words.end(), {"--in", in});
  }
  words.emplace_back("p.zir");
  std::vector<const char*> arguments;
  for (const std::string& word : words) {
    arguments.push_back(word.c_str());
  }
  ErrorSink errors;
  const int status = runRezaroRun(static_cast<int>(arguments.size()), arguments.data(),
                                  {host, errors, UserLanguage::English});
  // A nonzero status or any error text fails before the trace is looked at.
  if (status != 0 || !errors.text.empty()) {
    return "the run ended with status " + std::to_string(status) + ": " + errors.text;
  }
  const std::vector<ModelClock> clocks = modelRun(trace);
  if (!trace.vcd) {
    // The CSV must match byte for byte.
    return host.consoleBytes == expectedCsv(clocks) ? "" : "the CSV trace is not the run's";
  }
  return checkDump(host.consoleBytes, trace, clocks);
}

}  // namespace rezaro::fuzz
