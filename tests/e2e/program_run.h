#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rezaro::testing {

struct ProgramRun {
  std::string output;      // standard output, byte for byte
  std::string errors;      // standard error, when RunOptions::captureErrors asks for it
  int status = -1;         // exit status; -1 when the program did not exit normally
  long peakKilobytes = 0;  // peak resident set size
};

enum class StandardOutput {
  Captured,    // into ProgramRun::output
  ClosedPipe,  // a pipe nobody reads: every write fails
};

enum class Program {
  Assembler,  // rezaro
  Runner,     // rezaro-run
};

// The program under test: REZARO_PROGRAM names rezaro; rezaro-run lies beside
// it, under the same name with "rezaro" become "rezaro-run" (rezaro.exe,
// rezaro-run.exe; rezaro_sanitized, rezaro-run_sanitized).
std::filesystem::path programUnderTest(Program program);

// How the program is run, beyond its arguments.
struct RunOptions {
  StandardOutput output = StandardOutput::Captured;
  // The largest file the program may write (RLIMIT_FSIZE), in bytes; -1 for no
  // limit. Standard output is then captured through a pipe, which it spares,
  // and the peak memory is not measured.
  long long fileSizeLimit = -1;
  // A command that the program runs under, such as strace and its options.
  std::vector<std::string> prefix;
  // A command to run in place of the program under test, such as the model.
  std::vector<std::string> instead;
  Program program = Program::Assembler;
  // Standard error into ProgramRun::errors; otherwise it is the test's own.
  bool captureErrors = false;
  // "NAME=value" settings for the program. When there are any, the locale
  // variables of the test's own environment are removed first.
  std::vector<std::string> environment;
};

// The options that run rezaro-run with standard error captured, in the locale
// that `environment` sets up.
RunOptions rezaroRunOptions(std::vector<std::string> environment = {"LC_ALL=C"});

// Runs the program under test that the options name (started through
// REZARO_RUNNER when that is set) with `arguments` in the folder
// `workingFolder`.
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder, const RunOptions& options);
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder,
                      StandardOutput output = StandardOutput::Captured);

// The absolute name of `program` on the PATH, or empty.
std::string onPath(const std::string& program);

// When the tests run as root: the prefix that runs the program as nobody, or
// nothing when setpriv is missing. Otherwise an empty prefix: the user is
// unprivileged already.
struct UnprivilegedPrefix {
  std::vector<std::string> prefix;
  bool available = true;
};
UnprivilegedPrefix unprivilegedPrefix();

// True when the program under test is a Windows build (REZARO_TARGET_WINDOWS
// is set): Linux's special files give way to Windows file names.
bool programIsForWindows();

// A Japanese user's environment whose texts are Shift_JIS: a Shift_JIS locale
// on Linux; for a Windows build a Japanese UTF-8 locale, which Wine runs with
// code page 932 (it knows no Shift_JIS locale and would run in English).
std::string shiftJisJapaneseLocale();

// What rezaro-run shows of `utf8` (LF line ends) under LANG=ja_JP.UTF-8: UTF-8
// on Linux; Shift_JIS for a Windows build, whose code page is then 932.
std::string underJapaneseUtf8Locale(std::string_view utf8);

}  // namespace rezaro::testing
