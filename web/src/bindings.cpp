// The embedding API as plain C functions, for the JavaScript side of the web
// build: it copies its arguments into the module's memory, calls
// rezaro_assemble (or another entry), reads the result through the accessors
// and frees it. Enums cross as their numbers, which JavaScript names from the
// tables of rezaro_tables(), written from the same .def files as the enums;
// source lines and clock counts as doubles, exact up to 2^53, far beyond any
// source a page can hold and any run's 10^12 clocks. A program crosses as its
// sixteen code bytes, its clock and its beep.
#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "embed/rezaro.h"

namespace {

using rezaro::embed::Assembly;
using rezaro::embed::CheckList;
using rezaro::embed::CheckResult;
using rezaro::embed::ImageError;
using rezaro::embed::Machine;
using rezaro::embed::MachineState;
using rezaro::embed::Program;

const rezaro::embed::Slot& slotOf(const Assembly* result, int slot) {
  return result->slots.at(static_cast<std::size_t>(slot));
}

const rezaro::embed::Check& checkOf(const CheckList* list, int index) {
  return list->checks.at(static_cast<std::size_t>(index));
}

const rezaro::embed::CheckLineError& checkErrorOf(const CheckList* list, int index) {
  return list->errors.at(static_cast<std::size_t>(index));
}

Program programOf(const std::uint8_t* codes, int clock, int beep) {
  Program program;
  for (std::size_t slot = 0; slot < program.codes.size(); ++slot) {
    program.codes[slot] = codes[slot];
  }
  program.settings = {static_cast<rezaro::embed::Clock>(clock), beep != 0};
  return program;
}

// A state in one number: a, b, out and pc in four bits each from bit 0 up,
// the carry in bit 16.
std::uint32_t packedState(const MachineState& state) {
  return static_cast<std::uint32_t>(state.a | state.b << 4 | state.out << 8 | state.pc << 12 |
                                    (state.carry ? 1 << 16 : 0));
}

MachineState unpackedState(int state) {
  return {static_cast<std::uint8_t>(state & 0xF), static_cast<std::uint8_t>(state >> 4 & 0xF),
          static_cast<std::uint8_t>(state >> 8 & 0xF), static_cast<std::uint8_t>(state >> 12 & 0xF),
          (state >> 16 & 1) != 0};
}

// `count` pairs of a clock (`clocks`) and a value (`values`).
std::vector<rezaro::embed::InputChange> changesOf(const double* clocks, const std::uint8_t* values,
                                                  std::size_t count) {
  std::vector<rezaro::embed::InputChange> changes;
  for (std::size_t change = 0; change < count; ++change) {
    changes.push_back({static_cast<std::uint64_t>(clocks[change]), values[change]});
  }
  return changes;
}

// A recorded clock: its state after as packedState, the slot executed in
// bits 17 to 20 and the switches in bits 21 to 24. Its number and code follow
// from the run's start and the program.
std::uint32_t packedStep(const rezaro::embed::Step& step) {
  return packedState(step.after) | static_cast<std::uint32_t>(step.address) << 17 |
         static_cast<std::uint32_t>(step.in) << 21;
}

// The switches as the core takes them: a number that is no byte as 255, which
// the core refuses as it refuses any past 15.
std::uint8_t switchesOf(int in) { return static_cast<std::uint8_t>(in < 0 || in > 255 ? 255 : in); }

// `text` as a JSON string.
std::string quoted(std::string_view text) {
  std::string json = "\"";
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    if (byte == '"' || byte == '\\') {
      json += '\\';
      json += byte;
    } else if (code < 0x20) {
      constexpr char Hex[] = "0123456789abcdef";
      json += "\\u00";
      json += Hex[code >> 4U];
      json += Hex[code & 0xFU];
    } else {
      json += byte;
    }
  }
  return json + "\"";
}

// "key":["first","second",...]: the JavaScript names of an enum's values,
// in the order of their numbers.
template <typename Enum>
std::string namesJson(std::string_view key) {
  std::string json = quoted(key) + ":[";
  for (int value = 0; !rezaro::embed::nameOf(static_cast<Enum>(value)).empty(); ++value) {
    json += quoted(rezaro::embed::nameOf(static_cast<Enum>(value))) + ",";
  }
  json.back() = ']';
  return json;
}

// "name":{"textName":{"ja":"...","en":"..."},...}
std::string textsJson(std::string_view name, std::span<const rezaro::embed::Text> texts) {
  std::string json = quoted(name) + ":{";
  for (const rezaro::embed::Text& text : texts) {
    json += quoted(text.name) + ":{\"ja\":" + quoted(text.japanese) +
            ",\"en\":" + quoted(text.english) + "},";
  }
  json.back() = '}';
  return json;
}

// Every table JavaScript takes from the core, as one JSON document.
std::string tablesJson() {
  using namespace rezaro::embed;
  std::string json = "{\"version\":" + quoted(version()) +
                     ",\"slotCount\":" + std::to_string(SlotCount) + ",\"enums\":{";
  json += namesJson<Failure>("failure") + "," + namesJson<Diagnostic>("diagnostic") + "," +
          namesJson<Clock>("clock") + "," + namesJson<ImageProblem>("imageProblem") + "," +
          namesJson<RunStop>("runStop") + "," + namesJson<Expectation>("expectation") + "," +
          namesJson<CheckProblem>("checkProblem") + "," +
          namesJson<CheckShortfall>("checkShortfall") + "," + namesJson<TraceFormat>("traceFormat");
  json += "},\"failureTexts\":{";
  for (int value = 0; !nameOf(static_cast<Failure>(value)).empty(); ++value) {
    if (const std::optional<Text> text = textOf(static_cast<Failure>(value))) {
      json += quoted(nameOf(static_cast<Failure>(value))) + ":" + quoted(text->name) + ",";
    }
  }
  json.back() = '}';
  return json + "," + textsJson("assemblerTexts", assemblerTexts()) + "," +
         textsJson("checkTexts", checkTexts()) + "}";
}

// What a run gives JavaScript: how it stopped and its clocks, packed.
struct RunRecord {
  int stop = 0;
  std::vector<std::uint32_t> steps;
};

// The guide's texts as strings that JavaScript reads like any other.
std::array<std::array<std::string, 6>, rezaro::embed::SlotCount> guideTexts() {
  std::array<std::array<std::string, 6>, rezaro::embed::SlotCount> texts;
  const auto guide = rezaro::embed::instructionGuide();
  for (std::size_t opcode = 0; opcode < guide.size(); ++opcode) {
    const rezaro::embed::InstructionGuide& entry = guide[opcode];
    texts[opcode] = {entry.encoding,
                     entry.form,
                     entry.mnemonic,
                     std::string(entry.example),
                     std::string(entry.japanese),
                     std::string(entry.english)};
  }
  return texts;
}

}  // namespace

extern "C" {

// `hasImageName` tells an empty image name apart from none.
EMSCRIPTEN_KEEPALIVE Assembly* rezaro_assemble(const char* source, std::size_t sourceSize,
                                               const char* sourceName, std::size_t nameSize,
                                               const char* imageName, std::size_t imageNameSize,
                                               int hasImageName) {
  const std::string_view name(sourceName, nameSize);
  std::optional<std::string_view> image;
  if (hasImageName != 0) {
    image = std::string_view(imageName, imageNameSize);
  }
  return new Assembly(rezaro::embed::assemble({source, sourceSize}, name, image));
}

EMSCRIPTEN_KEEPALIVE void rezaro_free(Assembly* result) { delete result; }

EMSCRIPTEN_KEEPALIVE const char* rezaro_console_data(const Assembly* result) {
  return result->console.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_console_size(const Assembly* result) {
  return result->console.size();
}

// Null when the run wrote no image.
EMSCRIPTEN_KEEPALIVE const char* rezaro_image_data(const Assembly* result) {
  return result->image ? result->image->data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_image_size(const Assembly* result) {
  return result->image ? result->image->size() : 0;
}

EMSCRIPTEN_KEEPALIVE const char* rezaro_image_name_data(const Assembly* result) {
  return result->imageName.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_image_name_size(const Assembly* result) {
  return result->imageName.size();
}

EMSCRIPTEN_KEEPALIVE int rezaro_status(const Assembly* result) { return result->status; }

EMSCRIPTEN_KEEPALIVE int rezaro_failure(const Assembly* result) {
  return static_cast<int>(result->failure);
}

EMSCRIPTEN_KEEPALIVE const std::string* rezaro_failure_subject(const Assembly* result) {
  return &result->failureSubject;
}

EMSCRIPTEN_KEEPALIVE int rezaro_clock(const Assembly* result) {
  return static_cast<int>(result->settings.clock);
}

EMSCRIPTEN_KEEPALIVE int rezaro_beep(const Assembly* result) {
  return result->settings.beep ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int rezaro_slot_code(const Assembly* result, int slot) {
  return slotOf(result, slot).code;
}

EMSCRIPTEN_KEEPALIVE double rezaro_slot_line(const Assembly* result, int slot) {
  return static_cast<double>(slotOf(result, slot).line);
}

EMSCRIPTEN_KEEPALIVE const char* rezaro_slot_statement_data(const Assembly* result, int slot) {
  return slotOf(result, slot).statement.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_slot_statement_size(const Assembly* result, int slot) {
  return slotOf(result, slot).statement.size();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_slot_diagnostic_count(const Assembly* result, int slot) {
  return slotOf(result, slot).diagnostics.size();
}

EMSCRIPTEN_KEEPALIVE int rezaro_slot_diagnostic(const Assembly* result, int slot, int index) {
  return static_cast<int>(slotOf(result, slot).diagnostics.at(static_cast<std::size_t>(index)));
}

// 0 when no error was reported behind slot 15.
EMSCRIPTEN_KEEPALIVE double rezaro_extra_statement_line(const Assembly* result) {
  return result->extraStatement ? static_cast<double>(result->extraStatement->line) : 0;
}

// -1 when no error was reported behind slot 15.
EMSCRIPTEN_KEEPALIVE int rezaro_extra_statement_diagnostic(const Assembly* result) {
  return result->extraStatement ? static_cast<int>(result->extraStatement->diagnostic) : -1;
}

// The names of every enum's values, the project's version, the slot count
// and every text, as one JSON document: see tablesJson().
EMSCRIPTEN_KEEPALIVE const std::string* rezaro_tables() {
  static const std::string tables = tablesJson();
  return &tables;
}

// Whether each diagnostic, by number, is a warning: bit n for diagnostic n.
EMSCRIPTEN_KEEPALIVE int rezaro_diagnostic_warnings() {
  int warnings = 0;
#define REZARO_DIAGNOSTIC(enumerator, message, severity)                                \
  warnings |= (rezaro::embed::isWarning(rezaro::embed::Diagnostic::enumerator) ? 1 : 0) \
              << static_cast<int>(rezaro::embed::Diagnostic::enumerator);
#include "assembler/statement_diagnostics.def"
#undef REZARO_DIAGNOSTIC
  return warnings;
}

// --- where each diagnostic's subject stands, and what a check expects

// Field 0 the line, 1 the first byte, 2 the byte behind the last, of the
// subject of a slot's diagnostic `index`; slot 16: the extra statement's.
EMSCRIPTEN_KEEPALIVE double rezaro_diagnostic_subject(const Assembly* result, int slot, int index,
                                                      int field) {
  const rezaro::embed::SourceRange& subject =
      slot == static_cast<int>(result->slots.size())
          ? result->extraStatement->subject
          : slotOf(result, slot).subjects.at(static_cast<std::size_t>(index));
  const std::array<std::uint64_t, 3> fields = {subject.line, subject.begin, subject.end};
  return static_cast<double>(fields.at(static_cast<std::size_t>(field)));
}

// What check `index` expects, in words: in English, or with `japanese` in Japanese.
EMSCRIPTEN_KEEPALIVE const std::string* rezaro_check_description(const CheckList* list, int index,
                                                                 int japanese) {
  const rezaro::embed::Check& check = checkOf(list, index);
  return japanese != 0 ? &check.japanese : &check.english;
}

// --- image files and disassembly

EMSCRIPTEN_KEEPALIVE std::variant<Program, ImageError>* rezaro_read_image(const char* bytes,
                                                                          std::size_t size) {
  return new std::variant<Program, ImageError>(rezaro::embed::readImage({bytes, size}));
}

EMSCRIPTEN_KEEPALIVE void rezaro_reading_free(std::variant<Program, ImageError>* reading) {
  delete reading;
}

// Null when the bytes are no image.
EMSCRIPTEN_KEEPALIVE const Program* rezaro_reading_program(
    const std::variant<Program, ImageError>* reading) {
  return std::get_if<Program>(reading);
}

// Null when the bytes are an image.
EMSCRIPTEN_KEEPALIVE const ImageError* rezaro_reading_error(
    const std::variant<Program, ImageError>* reading) {
  return std::get_if<ImageError>(reading);
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* rezaro_program_codes(const Program* program) {
  return program->codes.data();
}

EMSCRIPTEN_KEEPALIVE int rezaro_program_clock(const Program* program) {
  return static_cast<int>(program->settings.clock);
}

EMSCRIPTEN_KEEPALIVE int rezaro_program_beep(const Program* program) {
  return program->settings.beep ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int rezaro_image_error_problem(const ImageError* error) {
  return static_cast<int>(error->problem);
}

EMSCRIPTEN_KEEPALIVE int rezaro_image_error_line(const ImageError* error) {
  return static_cast<int>(error->line);
}

EMSCRIPTEN_KEEPALIVE const std::string* rezaro_image_error_english(const ImageError* error) {
  return &error->english;
}

EMSCRIPTEN_KEEPALIVE const std::string* rezaro_image_error_japanese(const ImageError* error) {
  return &error->japanese;
}

EMSCRIPTEN_KEEPALIVE const char* rezaro_string_data(const std::string* text) {
  return text->data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_string_size(const std::string* text) {
  return text->size();
}

EMSCRIPTEN_KEEPALIVE rezaro::embed::Disassembly* rezaro_disassemble(const std::uint8_t* codes,
                                                                    int clock, int beep) {
  return new rezaro::embed::Disassembly(rezaro::embed::disassemble(programOf(codes, clock, beep)));
}

EMSCRIPTEN_KEEPALIVE void rezaro_disassembly_free(rezaro::embed::Disassembly* disassembly) {
  delete disassembly;
}

EMSCRIPTEN_KEEPALIVE const std::string* rezaro_disassembly_source(
    const rezaro::embed::Disassembly* disassembly) {
  return &disassembly->source;
}

// A set of slots: bit s for slot s.
EMSCRIPTEN_KEEPALIVE int rezaro_disassembly_unwritable(
    const rezaro::embed::Disassembly* disassembly) {
  int slots = 0;
  for (const int slot : disassembly->unwritableSlots) {
    slots |= 1 << slot;
  }
  return slots;
}

// --- the machine

EMSCRIPTEN_KEEPALIVE Machine* rezaro_machine_new(const std::uint8_t* codes, int clock, int beep) {
  return new Machine(programOf(codes, clock, beep));
}

EMSCRIPTEN_KEEPALIVE void rezaro_machine_free(Machine* machine) { delete machine; }

EMSCRIPTEN_KEEPALIVE void rezaro_machine_reset(Machine* machine) { machine->reset(); }

EMSCRIPTEN_KEEPALIVE void rezaro_machine_restore(Machine* machine, int state, double clocks) {
  machine->restore(unpackedState(state), static_cast<std::uint64_t>(clocks));
}

EMSCRIPTEN_KEEPALIVE int rezaro_machine_state(const Machine* machine) {
  return static_cast<int>(packedState(machine->state()));
}

EMSCRIPTEN_KEEPALIVE double rezaro_machine_clocks(const Machine* machine) {
  return static_cast<double>(machine->clocks());
}

EMSCRIPTEN_KEEPALIVE int rezaro_machine_halted(const Machine* machine) {
  return machine->halted() ? 1 : 0;
}

// One clock; returns it packed as a recorded clock is, or -1 for switches
// past 15, which run no clock.
EMSCRIPTEN_KEEPALIVE int rezaro_machine_step(Machine* machine, int in) {
  const std::optional<rezaro::embed::Step> step = machine->step(switchesOf(in));
  return step ? static_cast<int>(packedStep(*step)) : -1;
}

// Null for switches past 15 or a schedule out of order, which run no clock.
// `changes` pairs of a clock (`changeClocks`) and a value (`changeValues`).
EMSCRIPTEN_KEEPALIVE RunRecord* rezaro_machine_run(Machine* machine, double clocks, int in,
                                                   const double* changeClocks,
                                                   const std::uint8_t* changeValues,
                                                   std::size_t changes, int stopBefore,
                                                   int record) {
  rezaro::embed::RunRequest request;
  request.clocks = static_cast<std::uint64_t>(clocks);
  request.in = switchesOf(in);
  request.schedule = changesOf(changeClocks, changeValues, changes);
  request.stopBefore = static_cast<std::uint16_t>(stopBefore);
  request.recordSteps = record != 0;
  const std::optional<rezaro::embed::RunResult> result = machine->run(request);
  if (!result) {
    return nullptr;
  }
  auto* run = new RunRecord{static_cast<int>(result->stop), {}};
  run->steps.reserve(result->steps.size());
  for (const rezaro::embed::Step& step : result->steps) {
    run->steps.push_back(packedStep(step));
  }
  return run;
}

EMSCRIPTEN_KEEPALIVE void rezaro_run_free(RunRecord* run) { delete run; }

EMSCRIPTEN_KEEPALIVE int rezaro_run_stop(const RunRecord* run) { return run->stop; }

EMSCRIPTEN_KEEPALIVE const std::uint32_t* rezaro_run_steps(const RunRecord* run) {
  return run->steps.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_run_step_count(const RunRecord* run) {
  return run->steps.size();
}

// --- traces, as rezaro-run writes them

// The trace in `format` (the order of embed/rezaro.h) of `clocks` clocks,
// the switches as rezaro_machine_run takes them, and `edits` states set by
// hand, each after the clock `editClocks` names and packed as packedState.
// Null when it is refused or would pass `limit` bytes; rezaro_string_free
// frees it.
EMSCRIPTEN_KEEPALIVE std::string* rezaro_write_trace(
    const std::uint8_t* codes, int clock, int beep, int format, double clocks, int in,
    const double* changeClocks, const std::uint8_t* changeValues, std::size_t changes,
    const double* editClocks, const std::int32_t* editStates, std::size_t edits, double limit) {
  rezaro::embed::TraceRequest request;
  request.format = static_cast<rezaro::embed::TraceFormat>(format);
  request.clocks = static_cast<std::uint64_t>(clocks);
  request.in = static_cast<std::uint8_t>(in);
  request.schedule = changesOf(changeClocks, changeValues, changes);
  for (std::size_t edit = 0; edit < edits; ++edit) {
    request.edits.push_back(
        {static_cast<std::uint64_t>(editClocks[edit]), unpackedState(editStates[edit])});
  }
  request.limit = static_cast<std::size_t>(limit);
  std::optional<std::string> trace =
      rezaro::embed::writeTrace(programOf(codes, clock, beep), request);
  return trace ? new std::string(std::move(*trace)) : nullptr;
}

EMSCRIPTEN_KEEPALIVE void rezaro_string_free(std::string* text) { delete text; }

// --- checks written beside a program

// A source's checks, or with `checksFile` a checks file's.
EMSCRIPTEN_KEEPALIVE CheckList* rezaro_read_checks(const char* bytes, std::size_t size,
                                                   int checksFile) {
  const std::string_view text(bytes, size);
  return new CheckList(checksFile != 0 ? rezaro::embed::readChecksFile(text)
                                       : rezaro::embed::readSourceChecks(text));
}

EMSCRIPTEN_KEEPALIVE void rezaro_check_list_free(CheckList* list) { delete list; }

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_check_count(const CheckList* list) {
  return list->checks.size();
}

EMSCRIPTEN_KEEPALIVE double rezaro_check_line(const CheckList* list, int index) {
  return static_cast<double>(checkOf(list, index).line);
}

EMSCRIPTEN_KEEPALIVE const std::string* rezaro_check_title(const CheckList* list, int index) {
  return &checkOf(list, index).title;
}

EMSCRIPTEN_KEEPALIVE int rezaro_check_expectation(const CheckList* list, int index) {
  return static_cast<int>(checkOf(list, index).expectation);
}

// -1 when the check names no clocks.
EMSCRIPTEN_KEEPALIVE double rezaro_check_clocks(const CheckList* list, int index) {
  const std::optional<std::uint64_t>& clocks = checkOf(list, index).clocks;
  return clocks ? static_cast<double>(*clocks) : -1;
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_check_error_count(const CheckList* list) {
  return list->errors.size();
}

EMSCRIPTEN_KEEPALIVE double rezaro_check_error_line(const CheckList* list, int index) {
  return static_cast<double>(checkErrorOf(list, index).line);
}

EMSCRIPTEN_KEEPALIVE double rezaro_check_error_column(const CheckList* list, int index) {
  return static_cast<double>(checkErrorOf(list, index).column);
}

EMSCRIPTEN_KEEPALIVE int rezaro_check_error_problem(const CheckList* list, int index) {
  return static_cast<int>(checkErrorOf(list, index).problem);
}

EMSCRIPTEN_KEEPALIVE const std::string* rezaro_check_error_found(const CheckList* list, int index) {
  return &checkErrorOf(list, index).found;
}

EMSCRIPTEN_KEEPALIVE const std::string* rezaro_check_error_english(const CheckList* list,
                                                                   int index) {
  return &checkErrorOf(list, index).english;
}

EMSCRIPTEN_KEEPALIVE const std::string* rezaro_check_error_japanese(const CheckList* list,
                                                                    int index) {
  return &checkErrorOf(list, index).japanese;
}

// Null for a check that cannot be judged, which a check line never gives.
EMSCRIPTEN_KEEPALIVE CheckResult* rezaro_evaluate_check(const CheckList* list, int index,
                                                        const std::uint8_t* codes, int clock,
                                                        int beep) {
  std::optional<CheckResult> result =
      rezaro::embed::evaluateCheck(checkOf(list, index), programOf(codes, clock, beep));
  return result ? new CheckResult(std::move(*result)) : nullptr;
}

EMSCRIPTEN_KEEPALIVE void rezaro_check_result_free(CheckResult* result) { delete result; }

EMSCRIPTEN_KEEPALIVE int rezaro_check_result_shortfall(const CheckResult* result) {
  return static_cast<int>(result->shortfall);
}

EMSCRIPTEN_KEEPALIVE double rezaro_check_result_clock(const CheckResult* result) {
  return static_cast<double>(result->clock);
}

EMSCRIPTEN_KEEPALIVE int rezaro_check_result_state(const CheckResult* result) {
  return static_cast<int>(packedState(result->state));
}

EMSCRIPTEN_KEEPALIVE int rezaro_check_result_halted(const CheckResult* result) {
  return result->halted ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double rezaro_check_result_lamps_shown(const CheckResult* result) {
  return static_cast<double>(result->lampsShown);
}

EMSCRIPTEN_KEEPALIVE double rezaro_check_result_period(const CheckResult* result) {
  return static_cast<double>(result->period);
}

EMSCRIPTEN_KEEPALIVE const std::string* rezaro_check_result_english(const CheckResult* result) {
  return &result->english;
}

EMSCRIPTEN_KEEPALIVE const std::string* rezaro_check_result_japanese(const CheckResult* result) {
  return &result->japanese;
}

// --- a class judged as rezaro-run --check judges it: the files are added one
// by one to a class, which then gives a report and its exit status.

struct ClassRecord {
  std::vector<rezaro::embed::ClassFile> files;
  std::optional<rezaro::embed::ClassFile> checks;
  rezaro::embed::ClassReport last;
};

EMSCRIPTEN_KEEPALIVE ClassRecord* rezaro_class_new() { return new ClassRecord(); }

EMSCRIPTEN_KEEPALIVE void rezaro_class_free(ClassRecord* record) { delete record; }

// `readable` 0: a file that could not be read, whose bytes are left out.
// `isChecks` 1: the checks file, which replaces any before it.
EMSCRIPTEN_KEEPALIVE void rezaro_class_add(ClassRecord* record, const char* name,
                                           std::size_t nameSize, const char* bytes,
                                           std::size_t size, int readable, int isChecks) {
  rezaro::embed::ClassFile file{std::string(name, nameSize), std::nullopt};
  if (readable != 0) {
    file.bytes = std::string(bytes, size);
  }
  if (isChecks != 0) {
    record->checks = std::move(file);
  } else {
    record->files.push_back(std::move(file));
  }
}

// The report in `format` and `language` (the numbers of embed/rezaro.h's
// enums), kept in the record until the next one; returns the exit status.
EMSCRIPTEN_KEEPALIVE int rezaro_class_check(ClassRecord* record, int format, int language) {
  record->last = rezaro::embed::checkClass(record->files, record->checks,
                                           static_cast<rezaro::embed::ReportFormat>(format),
                                           static_cast<rezaro::embed::Language>(language));
  return record->last.status;
}

EMSCRIPTEN_KEEPALIVE const std::string* rezaro_class_report(const ClassRecord* record) {
  return &record->last.report;
}

// --- the instruction guide

// Field 0 the encoding, 1 the written form, 2 the mnemonic as read, 3 the
// example, 4 the Japanese text, 5 the English text.
EMSCRIPTEN_KEEPALIVE const std::string* rezaro_guide_text(int opcode, int field) {
  static const std::array<std::array<std::string, 6>, rezaro::embed::SlotCount> texts =
      guideTexts();
  return &texts.at(static_cast<std::size_t>(opcode)).at(static_cast<std::size_t>(field));
}

// Bit 0: it takes an immediate; bit 1: it is regular.
EMSCRIPTEN_KEEPALIVE int rezaro_guide_flags(int opcode) {
  const auto guide = rezaro::embed::instructionGuide().at(static_cast<std::size_t>(opcode));
  return (guide.takesImmediate ? 1 : 0) | (guide.regular ? 2 : 0);
}

}  // extern "C"
