#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checks/check.h"
#include "checks/check_evaluator.h"
#include "checks/check_parser.h"
#include "image/image_reader.h"
#include "runner/runner_texts.h"

namespace rezaro {

// Why the program of a file could not be run against its checks.
enum class FileProblem {
#define REZARO_FILE_PROBLEM(enumerator, jsonName) enumerator,
#include "runner/file_problem.def"
#undef REZARO_FILE_PROBLEM
};

// One check judged on one file.
struct JudgedCheck {
  Check check;
  std::string writtenIn;  // the file the check is written in: the one judged, or the checks file
  bool fromChecksFile = false;
  CheckOutcome outcome;  // when the file has no problem
};

struct CheckedFile {
  std::string name;  // as the command line gives it
  FileProblem problem = FileProblem::None;
  int errors = 0;                                   // NotAssembled: the source's errors
  ImageError imageError{ImageProblem::TooLong, 0};  // NotAnImage: where the image went wrong
  std::vector<JudgedCheck> checks = {};             // every one failed when the file has a problem

  // Whether one of its checks passed: never while the file has a problem.
  [[nodiscard]] bool passed(const JudgedCheck& judged) const;
  [[nodiscard]] bool passed() const;
};

// A check line refused, and the file it stands in.
struct MalformedCheck {
  std::string file;
  CheckLineError error;
};

// Everything one rezaro-run --check has found, in the order met.
struct CheckRun {
  std::vector<MalformedCheck> malformed;
  std::vector<CheckedFile> files;

  [[nodiscard]] int status() const;  // 0 all passed, 1 any failed, 2 a malformed check line
};

struct CheckCounts {
  std::uint64_t checks = 0;
  std::uint64_t passed = 0;
};

[[nodiscard]] CheckCounts countChecks(const CheckRun& run);

// The names that the JSON report gives a file's problem ("not-assembled")
// and a failed check's shortfall ("state-differs").
[[nodiscard]] std::string_view problemName(FileProblem problem);
[[nodiscard]] std::string_view shortfallName(CheckShortfall shortfall);

// "out=1111 a=0000 carry=1 pc=4": the values asserted, out first, the
// address in decimal.
[[nodiscard]] std::string assertionsText(const StateAssertions& asserted);

// Why the file's program could not be judged, as its report line says it:
// "the source does not assemble (errors: 2)".
[[nodiscard]] std::string describeFileProblem(const CheckedFile& file, TextForm form);

// What is wrong with a malformed check line, as the message behind its file,
// line and column says it: "expected four binary digits, bit 3 first, as 0101".
[[nodiscard]] std::string_view describeCheckProblem(CheckProblem problem, TextForm form);

// What is wrong at the column and what stands there: "expected four binary
// digits, bit 3 first, as 0101, found "111""; the word cleaned in `charset`.
[[nodiscard]] std::string describeCheckLineError(const CheckLineError& error, TextForm form,
                                                 Charset charset);

// What a failed check expected and what came instead, as its report line
// says it behind the title; empty for a check that passed.
[[nodiscard]] std::string describeShortfall(const Check& check, const CheckOutcome& outcome,
                                            TextForm form);

// What a check expects, in words, with the switches it sets: "after clock
// 34: out=1111 pc=4 (switches: 0101 from clock 1)".
[[nodiscard]] std::string describeCheck(const Check& check, TextForm form);

// The message for a malformed check line, ended by a line feed: printed, or
// as a UTF-8 string with the file's name as given.
void printMalformedCheck(const MalformedCheck& malformed, TextPrinter& printer);
[[nodiscard]] std::string malformedCheckMessage(const MalformedCheck& malformed, TextForm form);

// The text report: a line a check (a file with a problem and no check, or with
// no check at all, gets a line of its own) and the summary.
void writeCheckReport(const CheckRun& run, TextPrinter& printer);

// The JSON report, one document on one line; its messages in `form`, which
// is English or Japanese (UTF-8).
[[nodiscard]] std::string checkReportJson(const CheckRun& run, TextForm form);

}  // namespace rezaro
