#pragma once

#include "platform/host.h"
#include "runner/output_buffer.h"
#include "runner/run_options.h"
#include "runner/runner_texts.h"

namespace rezaro {

// Where rezaro-run --check writes: the report on standard output (text, or
// JSON, JUnit XML or CSV, whose messages are in `jsonForm`, UTF-8), and
// messages on standard error.
struct CheckIo {
  Host& host;
  const TerminalFacts& outputFacts;
  OutputBuffer& output;
  TextPrinter& report;
  TextPrinter& errors;
  TextForm jsonForm;
};

// Runs every check on every file of `options`, in the order given, and
// reports; returns the exit status: 0 all passed, 1 any failed or a file
// could not be judged, 2 a check line is malformed or the checks file
// cannot be read.
[[nodiscard]] int checkFiles(const RunnerOptions& options, const CheckIo& io);

}  // namespace rezaro
