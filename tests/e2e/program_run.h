#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rezaro::testing {

struct ProgramRun {
  std::string output;  // standard output, byte for byte
  int status = -1;     // exit status; -1 when the program did not exit normally
  long peakKilobytes = 0;  // peak resident set size
};

enum class StandardOutput {
  Captured,    // into ProgramRun::output
  ClosedPipe,  // a pipe nobody reads: every write fails
};

// Runs the rezaro program under test (named by the REZARO_PROGRAM environment
// variable, started through REZARO_RUNNER when that is set) with `arguments` in
// the folder `workingFolder`.
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder,
                      StandardOutput output = StandardOutput::Captured);

// True when the program under test is a Windows build (REZARO_TARGET_WINDOWS
// is set): Linux's special files give way to Windows file names.
bool programIsForWindows();

}  // namespace rezaro::testing
