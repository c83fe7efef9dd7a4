#pragma once

#include <optional>
#include <string>

#include "platform/host.h"
#include "runner/check_report.h"
#include "runner/output_buffer.h"
#include "runner/run_options.h"
#include "runner/runner_texts.h"
#include "source/file_reader.h"

namespace rezaro {

// Where rezaro-run --check writes: the report on standard output (text, or
// JSON, JUnit XML or CSV, whose messages are in `jsonForm`, UTF-8), and
// messages on standard error.
struct CheckIo {
  FileReader& files;
  ConsoleSink& console;  // standard output, which encodes names in a listing
  const TerminalFacts& outputFacts;
  OutputBuffer& output;
  TextPrinter& report;
  TextPrinter& errors;
  TextForm jsonForm;
};

// Every check of every file of `options` judged, in the order given, each
// malformed check line said on the way; nothing when the checks file cannot
// be read, which is said too.
[[nodiscard]] std::optional<CheckRun> evaluateFiles(const RunnerOptions& options,
                                                    const CheckIo& io);

// The report of `run` for other programs (JSON, JUnit XML or CSV), as
// rezaro-run writes it, its messages in `form`; empty for the text report.
[[nodiscard]] std::string machineReport(const CheckRun& run, ReportFormat format, TextForm form);

// Runs every check on every file of `options`, in the order given, and
// reports; returns the exit status: 0 all passed, 1 any failed or a file
// could not be judged, 2 a check line is malformed or the checks file
// cannot be read.
[[nodiscard]] int checkFiles(const RunnerOptions& options, const CheckIo& io);

}  // namespace rezaro
