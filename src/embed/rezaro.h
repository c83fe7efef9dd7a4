#pragma once

// REZaro's embedding API: one run of the assembler on bytes in memory, given
// back as data; image files read and written; programs disassembled and run
// on the processor. Only standard headers and the tables that define its
// enumerations together with the core's (.def files of names and texts):
// nothing of the assembler's insides.
//
// Errors come in two kinds. Bytes that are wrong (a source, an image file, a
// check line) are data: the result says what and where, as a code whose
// texts textOf() and the tables below give, never as ready text alone. A
// call that breaks its contract (switches past 15, a schedule out of order, a
// check no check line could give) does nothing and returns std::nullopt.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rezaro::embed {

// The project's version, as the banner shows it: "1.0".
[[nodiscard]] std::string_view version();

// A program has this many slots, one code byte each.
inline constexpr int SlotCount = 16;

// A text in both languages: the Japanese as the programs print it (in
// UTF-8) and its English. "%s" or "%d" stands for what the text names, in
// order; line feeds lay it out on the console.
struct Text {
  std::string_view name;  // its name in the catalogue, and in JavaScript
  std::string_view japanese;
  std::string_view english;
};

// Every text by name, as sqlite3_errstr gives an error's: the assembler's
// message catalogue ("errorTotal", "undefinedMnemonic", ...) and the words
// of rezaro-run --check's report ("checkPassed", "bitsExpected", ...).
[[nodiscard]] std::span<const Text> assemblerTexts();
[[nodiscard]] std::span<const Text> checkTexts();

// Why a run ended with the usage text and status 255, or None.
enum class Failure {
#define REZARO_RUN_FAILURE(enumerator, name, message) enumerator,
#include "driver/run_failure.def"
#undef REZARO_RUN_FAILURE
};

// A problem that a statement drew; each is one text of the message catalogue.
enum class Diagnostic {
#define REZARO_DIAGNOSTIC(enumerator, message, severity) enumerator,
#include "assembler/statement_diagnostics.def"
#undef REZARO_DIAGNOSTIC
};

// True for the two warnings; every other diagnostic is an error.
[[nodiscard]] bool isWarning(Diagnostic diagnostic);
// The text that the listing prints, in UTF-8.
[[nodiscard]] std::string_view japaneseText(Diagnostic diagnostic);
// What it means, in English.
[[nodiscard]] std::string_view englishText(Diagnostic diagnostic);

// Where a diagnostic's subject stands: the mnemonic (undefined, or lacking its
// immediate), the operand of a non-regular form, the immediate's four
// characters, the statement up to the byte the reader refused (a tenth
// letter or digit, a double-byte character's lead byte), or the whole
// statement behind slot 15. `line` counts from 1; [begin, end) are bytes of
// that line counted from 0 as the assembler reads it: every CR dropped, a
// Shift_JIS character two bytes (a refused one ends behind its lead byte), a
// tab one.
struct SourceRange {
  std::uint64_t line = 0;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;

  friend bool operator==(const SourceRange&, const SourceRange&) = default;
};

// The image's clock, as the directive on the source's first line chose it.
enum class Clock {
#define REZARO_CLOCK(enumerator, name) enumerator,
#include "embed/clock.def"
#undef REZARO_CLOCK
};

struct Settings {
  Clock clock = Clock::Manual;
  bool beep = true;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// What one of the sixteen slots came to.
struct Slot {
  std::uint8_t code = 0;   // 0 for NOP and for a statement that drew an error
  std::uint64_t line = 0;  // the source line of its statement; 0 behind the end of the source
  // As the listing shows it: "NOP" also behind the end of the source and for a
  // rejected statement; empty when the pass did not run.
  std::string statement;
  std::vector<Diagnostic> diagnostics;  // in the order printed: at most a warning, then an error
  std::vector<SourceRange> subjects;    // where each of them stands, in the same order
};

// An error reported behind slot 15: a seventeenth statement, or what the
// reader found wrong with it.
struct ExtraStatement {
  std::uint64_t line = 0;
  Diagnostic diagnostic = Diagnostic::ExtraStatement;
  SourceRange subject;
};

// One run of the assembler, as an embedding program sees it.
struct Assembly {
  std::string console;               // exactly what a pipe would receive
  std::optional<std::string> image;  // the image file's bytes, when one was written
  std::string imageName;             // the name it was written under: given or derived
  int status = 0;                    // the exit status
  Failure failure = Failure::None;
  std::string failureSubject;  // the file that textOf(failure) names with its "%s"
  Settings settings;           // the directive's; the defaults when the source was not opened
  std::array<Slot, SlotCount> slots;
  std::optional<ExtraStatement> extraStatement;
};

// Runs `rezaro sourceName [imageName]` as it would run in a folder that holds
// only the file `sourceName` with `sourceBytes`, all in memory.
[[nodiscard]] Assembly assemble(std::string_view sourceBytes, std::string_view sourceName,
                                std::optional<std::string_view> imageName = std::nullopt);

// What the page tells a learner about one of the sixteen opcodes.
struct InstructionGuide {
  std::uint8_t opcode = 0;
  std::string encoding;      // "0011 iiii"; "0001 0000" where no immediate is written
  std::string form;          // as written: "MOV A, iiii"; empty for the two unassigned codes
  std::string mnemonic;      // as the assembler reads it, joined: "MOVA"
  std::string_view example;  // a statement that assembles to this opcode
  bool takesImmediate = false;
  bool regular = false;       // false: using it draws a warning (and no statement gives 8 or 10)
  std::string_view japanese;  // what one clock of it does, UTF-8
  std::string_view english;
};

// The sixteen opcodes, indexed by opcode.
[[nodiscard]] std::array<InstructionGuide, SlotCount> instructionGuide();

// A program as an image file holds it: the sixteen code bytes, slot 0 first,
// and the settings of the clock and beep lines.
struct Program {
  std::array<std::uint8_t, SlotCount> codes{};
  Settings settings;

  friend bool operator==(const Program&, const Program&) = default;
};

// What the image reader expected where an image file's bytes went wrong.
enum class ImageProblem {
#define REZARO_IMAGE_PROBLEM(enumerator, name) enumerator,
#include "image/image_problem.def"
#undef REZARO_IMAGE_PROBLEM
};

struct ImageError {
  ImageProblem problem = ImageProblem::TooLong;
  std::uint32_t line = 0;  // 1 for the first line; 0 for the file as a whole
  // The message that rezaro-run prints for it, without the program's and the
  // file's name: "line 5: expected 0 or 1 (slot 0, bit 4)".
  std::string english;
  std::string japanese;  // the same in Japanese, UTF-8
};

// The program in the bytes of an image file, exactly as rezaro writes one
// (CR LF or LF line ends), or the first problem met reading from the top.
[[nodiscard]] std::variant<Program, ImageError> readImage(std::string_view bytes);

// The 413 bytes of the image file of `program`.
[[nodiscard]] std::string formatImage(const Program& program);

struct Disassembly {
  std::string source;     // a source that rezaro assembles back to the image; LF line ends
  bool roundTrip = true;  // false when a slot holds opcode 8 or 10, which no statement gives
  std::vector<int> unwritableSlots;  // those slots; the source has a NOP in their place
};

[[nodiscard]] Disassembly disassemble(const Program& program);

// The processor's state between clocks. Reset gives all zeros.
struct MachineState {
  std::uint8_t a = 0;
  std::uint8_t b = 0;
  std::uint8_t out = 0;  // the four lamps, bit 3 on the left
  std::uint8_t pc = 0;   // the slot of the next instruction
  bool carry = false;

  friend bool operator==(const MachineState&, const MachineState&) = default;
};

// One clock, as rezaro-run --format json prints it.
struct Step {
  std::uint64_t step = 0;    // 1 for the first clock after reset
  std::uint8_t address = 0;  // the slot executed
  std::uint8_t code = 0;
  std::uint8_t in = 0;  // the switches during the clock
  MachineState after;
};

// The switches take `in` from clock `fromClock` on (clocks counted from reset).
struct InputChange {
  std::uint64_t fromClock = 1;
  std::uint8_t in = 0;
};

struct RunRequest {
  std::uint64_t clocks = 0;  // at most this many clocks
  // The switches: `in` until the first change of `schedule`, whose changes
  // must name clocks from 1 on in increasing order and values up to 15.
  std::uint8_t in = 0;
  std::vector<InputChange> schedule;
  // Bit s set: the run stops before it executes slot s, though never before
  // its first clock, so that a run can go on from where one stopped.
  std::uint16_t stopBefore = 0;
  bool recordSteps = false;  // keep every clock in RunResult::steps
};

enum class RunStop {
#define REZARO_RUN_STOP(enumerator, name) enumerator,
#include "embed/run_stop.def"
#undef REZARO_RUN_STOP
};

struct RunResult {
  RunStop stop = RunStop::Limit;
  std::vector<Step> steps;  // every clock run, when asked for
};

// The processor with one program in it. A run of --show final length
// (10^12 clocks) takes milliseconds: once the switches change no more, a
// repeating state is skipped round by round.
class Machine {
 public:
  explicit Machine(const Program& program);

  // Back to the state after reset: all zeros, no clock run.
  void reset();
  // Puts back a state that the machine had after `clocks` clocks, such as
  // one a history of earlier steps kept: stepping back.
  void restore(const MachineState& state, std::uint64_t clocks);

  [[nodiscard]] const MachineState& state() const { return state_; }
  [[nodiscard]] std::uint64_t clocks() const { return clocks_; }  // since reset
  // The last clock left the state as it found it (and, in a run, no later
  // change of the switches was scheduled): it would stay so for ever.
  [[nodiscard]] bool halted() const { return halted_; }

  // One clock with the switches at `in`; nothing, and no clock run, for an
  // `in` past 15.
  std::optional<Step> step(std::uint8_t in);
  // Nothing, and no clock run, for switches past 15 or a schedule out of
  // order.
  std::optional<RunResult> run(const RunRequest& request);

 private:
  Program program_;
  MachineState state_;
  std::uint64_t clocks_ = 0;
  bool halted_ = false;
};

// --- a run written out as rezaro-run writes its trace

enum class TraceFormat {
#define REZARO_TRACE_FORMAT(enumerator, name) enumerator,
#include "runner/trace_format.def"
#undef REZARO_TRACE_FORMAT
};

// A state set by hand after clock `clock` (0: before the first), from which
// the run goes on.
struct StateEdit {
  std::uint64_t clock = 0;
  MachineState state;
};

struct TraceRequest {
  TraceFormat format = TraceFormat::Vcd;
  std::uint64_t clocks = 0;  // as --steps: a halt ends the trace sooner
  std::uint8_t in = 0;       // the switches, as RunRequest takes them
  std::vector<InputChange> schedule;
  std::vector<StateEdit> edits;  // in increasing clock order, each clock once
  std::size_t limit = 0;         // the most bytes a trace may have
};

// The trace of `program` run as asked, as redirected `rezaro-run --format F
// --steps N --in ...` prints it: the same bytes when no state was set by
// hand. An edit shows as the state after its clock (at time 0 for one before
// the first clock, where the CSV, which has no row 0, shows it first at clock
// 1). Nothing when the schedule or the edits are out of order, or the trace
// would pass `limit` bytes.
[[nodiscard]] std::optional<std::string> writeTrace(const Program& program,
                                                    const TraceRequest& request);

// --- checks written beside a program: comment lines such as
// ; check "all four lamps": after 34 out=1111 pc=4

// After, within, at halt (each with a state expected), shows (the lamps'
// values, within `clocks` if given), halts (within `clocks` if given), never
// halts.
enum class Expectation {
#define REZARO_EXPECTATION(enumerator, name, jsonName) enumerator,
#include "checks/expectation.def"
#undef REZARO_EXPECTATION
};

// What a check expects of the machine after a clock; a value left out is not
// looked at.
struct StateExpectation {
  std::optional<std::uint8_t> out;
  std::optional<std::uint8_t> a;
  std::optional<std::uint8_t> b;
  std::optional<bool> carry;
  std::optional<std::uint8_t> pc;
};

struct Check {
  std::uint64_t line = 0;  // where it is written, counting from 1
  std::string title;
  std::vector<InputChange> schedule;  // the switches: 0000 until the first change
  Expectation expectation = Expectation::After;
  std::optional<std::uint64_t> clocks;
  StateExpectation state;           // After, Within, AtHalt
  std::vector<std::uint8_t> lamps;  // Shows
  // What it expects, in words: "after clock 34: out=1111 pc=4 (switches:
  // 0101 from clock 1)".
  std::string english;
  std::string japanese;  // the same in Japanese, UTF-8
};

// What a malformed check line lacks where it goes wrong.
enum class CheckProblem {
#define REZARO_CHECK_PROBLEM(enumerator, name, jsonName) enumerator,
#include "checks/check_problem.def"
#undef REZARO_CHECK_PROBLEM
};

struct CheckLineError {
  std::uint64_t line = 0;
  std::uint64_t column = 0;  // the byte of the line, counting from 1
  CheckProblem problem = CheckProblem::ClauseExpected;
  std::string found;  // the word or sign at the column; empty at the end of the line
  // What rezaro-run prints behind the file, line and column: "expected four
  // binary digits, bit 3 first, as 0101, found "111"".
  std::string english;
  std::string japanese;  // the same in Japanese, UTF-8
};

struct CheckList {
  std::vector<Check> checks;  // in the order written
  std::vector<CheckLineError> errors;
};

// The checks in a source's comment lines, its lines counted as the assembler
// counts them.
[[nodiscard]] CheckList readSourceChecks(std::string_view sourceBytes);
// The checks of a checks file: one a line, with or without the leading ';'.
[[nodiscard]] CheckList readChecksFile(std::string_view bytes);

// Why a check failed, if it did: `clock`, `state` and `period` of the result
// say where and how.
enum class CheckShortfall {
#define REZARO_CHECK_SHORTFALL(enumerator, name, jsonName) enumerator,
#include "checks/check_shortfall.def"
#undef REZARO_CHECK_SHORTFALL
};

// The name of each value in JavaScript: "source-not-opened", "undefinedMnemonic",
// ...; empty for a number that is no value, so that a caller can list them
// all from 0.
[[nodiscard]] std::string_view nameOf(Failure failure);
[[nodiscard]] std::string_view nameOf(Diagnostic diagnostic);
[[nodiscard]] std::string_view nameOf(Clock clock);
[[nodiscard]] std::string_view nameOf(ImageProblem problem);
[[nodiscard]] std::string_view nameOf(RunStop stop);
[[nodiscard]] std::string_view nameOf(Expectation expectation);
[[nodiscard]] std::string_view nameOf(CheckProblem problem);
[[nodiscard]] std::string_view nameOf(CheckShortfall shortfall);
[[nodiscard]] std::string_view nameOf(TraceFormat format);

// The catalogue text that says why a run failed; none for None and Usage,
// which the usage text alone says.
[[nodiscard]] std::optional<Text> textOf(Failure failure);
// What a check line lacks: "expected four binary digits, bit 3 first, as 0101".
[[nodiscard]] Text textOf(CheckProblem problem);

struct CheckResult {
  bool passed = false;
  CheckShortfall shortfall = CheckShortfall::None;
  // Where the check was met or failed: after N, N; within and shows, the
  // clock that met it; a halt's clock; for never halts, where the repeat begins.
  std::uint64_t clock = 0;
  MachineState state;  // after `clock` (for LampsStay, only `out` says something)
  bool halted = false;
  std::size_t lampsShown = 0;  // Shows: the values of `lamps` that came in order
  std::uint64_t period = 0;    // RunsForEver and NeverHalts: the repeat's length
  // What rezaro-run prints behind the title of a failed check; empty when passed.
  std::string english;
  std::string japanese;  // the same in Japanese, UTF-8
};

// Judges `check` on `program`, exactly and in bounded time whatever its
// clocks. Nothing for a check that no check line gives: a schedule out of
// order or too wide, values past 15, no lamps for Shows, no clocks for After
// or Within.
[[nodiscard]] std::optional<CheckResult> evaluateCheck(const Check& check, const Program& program);

}  // namespace rezaro::embed

namespace rezaro::embed {

// --- a class: many files judged at once, as rezaro-run --check judges them

enum class ReportFormat { Json, Csv, Junit };
enum class Language { English, Japanese };

// A file as the command line names it, with its bytes; none when it could
// not be read, so that it counts as a file that cannot be opened.
struct ClassFile {
  std::string name;
  std::optional<std::string> bytes;
};

struct ClassReport {
  int status = 0;      // rezaro-run's exit status
  std::string report;  // the bytes it writes to standard output
};

// What `rezaro-run --check --report FORMAT [--checks CHECKS] FILE...` writes
// for `files` in the order given, in a folder that holds only them, by a user
// of `language`.
[[nodiscard]] ClassReport checkClass(const std::vector<ClassFile>& files,
                                     const std::optional<ClassFile>& checks, ReportFormat format,
                                     Language language);

}  // namespace rezaro::embed
