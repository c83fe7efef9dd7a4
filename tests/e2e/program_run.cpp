/*
 * Runs the program under test in a child process for end-to-end tests and collects its standard
 * output, standard error, exit status and peak memory. runProgram builds the command with
 * programCommand, prepares standard output as a file, a pipe or a closed pipe, and standard error
 * as a file when asked, then forks. The child goes through execProgram, which redirects, sets the
 * environment and file-size limit, and execs. The parent closes its copies of the writing ends,
 * drains any pipe, waits, then reads the capture files from a temporary folder. REZARO_PROGRAM,
 * REZARO_RUNNER and REZARO_TARGET_WINDOWS choose what runs and how.
 */
#include "e2e/program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "support/crlf.h"
#include "support/shift_jis.h"
#include "support/temp_folder.h"

namespace rezaro::testing {

namespace {

// The command that starts the program under test: its absolute name, behind
// the runner named by REZARO_RUNNER (Wine's loader for a Windows build) if any,
// then behind `prefix` (a tracer, say), all behind peak_memory, which writes
// the peak memory use to `peakPath`, unless that is empty.
std::vector<std::string> programCommand(const std::filesystem::path& peakPath,
                                        const RunOptions& options) {
  std::vector<std::string> command;
  if (!peakPath.empty()) {
    command = {REZARO_PEAK_MEMORY_PROGRAM, peakPath.string()};
  }
  command.insert(command.end(), options.prefix.begin(), options.prefix.end());
  // A non-empty `instead` replaces both the runner and the program under test, but the peak_memory
  // wrapper and the prefix still come before it.
  if (!options.instead.empty()) {
    command.insert(command.end(), options.instead.begin(), options.instead.end());
    return command;
  }
  if (const char* runner = std::getenv("REZARO_RUNNER"); runner != nullptr && *runner != '\0') {
    command.emplace_back(runner);
  }
  command.push_back(programUnderTest(options.program).string());
  return command;
}

void setChildEnvironment(const std::vector<std::string>& environment) {
  // An empty list leaves the inherited environment, locale included, untouched; otherwise every
  // locale variable is cleared first, so only the given settings choose the locale.
  if (environment.empty()) {
    return;
  }
  for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES"}) {
    unsetenv(name);
  }
  for (const std::string& setting : environment) {
    // Each setting is split at its first '=', so a value may itself contain '='.
    const std::size_t equals = setting.find('=');
    setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
  }
}

// Standard output and, unless it is -1, standard error of the child.
struct ChildFiles {
  int output = -1;
  int errors = -1;
};

[[noreturn]] void execProgram(std::vector<std::string> command,
                              const std::filesystem::path& workingFolder, ChildFiles files,
                              const RunOptions& options) {
  // The pointers point into `command`, which this function owns by value, so they stay valid up to
  // the execv.
  std::vector<char*> argv;
  for (std::string& word : command) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  // A broken pipe or an oversized file must end the program as it would from
  // a shell, unless the program itself sees to it.
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGXFSZ, SIG_DFL);
  // Any failure here exits with 127, the same status as a failed exec, so the parent cannot tell
  // them apart.
  if (chdir(workingFolder.c_str()) != 0 || dup2(files.output, STDOUT_FILENO) < 0 ||
      (files.errors >= 0 && dup2(files.errors, STDERR_FILENO) < 0)) {
    _exit(127);
  }
  setChildEnvironment(options.environment);
  // Soft and hard limits are equal, so the program cannot raise its own limit. A write past it
  // raises SIGXFSZ, which now ends the program by default.
  if (options.fileSizeLimit >= 0) {
    const auto limit = static_cast<rlim_t>(options.fileSizeLimit);
    const rlimit sizeLimit{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &sizeLimit) != 0) {
      _exit(127);
    }
  }
  // execv does not search PATH, so the first word of the command must name the file itself.
  execv(argv[0], argv.data());
  _exit(127);
}

// A pipe whose reading end is already closed: every write to it fails.
int closedPipe() {
  int ends[2];
  if (pipe(ends) != 0) {
    return -1;
  }
  // Because the child resets SIGPIPE to its default, a program that writes to such an output is
  // ended by the signal unless it handles it.
  close(ends[0]);
  return ends[1];
}

// Everything that arrives at `input` until its writers have all gone.
std::string readToEnd(int input) {
  std::string bytes;
  char chunk[4096];
  ssize_t size = 0;
  // Stops at end of file or at the first read error, keeping whatever arrived before.
  while ((size = read(input, chunk, sizeof chunk)) > 0) {
    bytes.append(chunk, static_cast<std::size_t>(size));
  }
  return bytes;
}

}  // namespace

std::string onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  // An empty entry in PATH gives a relative candidate, which is checked against the current
  // folder.
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / program;
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate.string();
    }
  }
  return {};
}

UnprivilegedPrefix unprivilegedPrefix() {
  if (geteuid() != 0) {
    return {};
  }
  const std::string setpriv = onPath("setpriv");
  if (setpriv.empty()) {
    // Running as root without setpriv: false tells the caller that no prefix could be built.
    return {{}, false};
  }
  return {{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"}, true};
}

bool programIsForWindows() { return std::getenv("REZARO_TARGET_WINDOWS") != nullptr; }

std::string shiftJisJapaneseLocale() {
  return programIsForWindows() ? "LANG=ja_JP.UTF-8" : "LANG=ja_JP.SJIS";
}

std::string underJapaneseUtf8Locale(std::string_view utf8) {
  return programIsForWindows() ? consoleBytes(utf8) : withCrLf(utf8);
}

std::filesystem::path programUnderTest(Program program) {
  const char* assembler = std::getenv("REZARO_PROGRAM");
  if (assembler == nullptr || *assembler == '\0') {
    throw std::runtime_error("REZARO_PROGRAM names no program to test");
  }
  std::filesystem::path path = std::filesystem::absolute(assembler);
  if (program == Program::Runner) {
    std::string name = path.filename().string();
    // For example, /build/rezaro.exe becomes /build/rezaro-run.exe, because "-run" goes in right
    // after the last "rezaro".
    name.insert(name.rfind("rezaro") + 6, "-run");
    path.replace_filename(name);
  }
  return path;
}

RunOptions rezaroRunOptions(std::vector<std::string> environment) {
  RunOptions options;
  options.program = Program::Runner;
  options.captureErrors = true;
  options.environment = std::move(environment);
  return options;
}

ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder, StandardOutput output) {
  RunOptions options;
  options.output = output;
  return runProgram(arguments, workingFolder, options);
}

ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder, const RunOptions& options) {
  TempFolder capture;
  // The limit would stop peak_memory's own result file too: no measure then.
  const std::filesystem::path peakPath =
      options.fileSizeLimit < 0 ? capture / "peak" : std::filesystem::path();
  std::vector<std::string> command = programCommand(peakPath, options);
  command.insert(command.end(), arguments.begin(), arguments.end());
  const bool captured = options.output == StandardOutput::Captured;
  // A file-size limit would also cut a captured output file short.
  const bool piped = captured && options.fileSizeLimit >= 0;
  int pipeEnds[2] = {-1, -1};
  const std::filesystem::path outputPath = capture / "stdout";
  int outputFile = -1;
  // The parent drains the pipe itself, so the limit applies only to files the child writes, not to
  // the captured output.
  if (piped) {
    outputFile = pipe(pipeEnds) == 0 ? pipeEnds[1] : -1;
  } else {
    outputFile =
        captured ? open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : closedPipe();
  }
  const std::filesystem::path errorsPath = capture / "stderr";
  const int errorsFile =
      options.captureErrors ? open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
  if (outputFile < 0 || (options.captureErrors && errorsFile < 0)) {
    throw std::runtime_error("cannot set up standard output");
  }
  const pid_t child = fork();
  if (child == 0) {
    // The child closes its copy of the reading end, leaving the parent as its only holder.
    if (piped) {
      close(pipeEnds[0]);
    }
    execProgram(command, workingFolder, {outputFile, errorsFile}, options);
  }
  // The parent must close its writing end, or readToEnd would never see end of file. This happens
  // even if fork failed, so no descriptor is leaked.
  close(outputFile);
  if (errorsFile >= 0) {
    close(errorsFile);
  }
  ProgramRun run;
  if (piped) {
    // Reading before waiting keeps a child that writes more than the pipe can hold from blocking
    // forever.
    run.output = readToEnd(pipeEnds[0]);
    close(pipeEnds[0]);
  }
  if (child < 0) {
    throw std::runtime_error("cannot start the program");
  }
  int waitStatus = 0;
  if (waitpid(child, &waitStatus, 0) != child) {
    throw std::runtime_error("lost the program");
  }
  if (captured && !piped) {
    run.output = readFile(outputPath);
  }
  if (options.captureErrors) {
    run.errors = readFile(errorsPath);
  }
  // A child ended by a signal gives -1.
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  // The file exists only when peakPath was set and peak_memory got far enough to write it.
  if (capture.exists("peak")) {
    run.peakKilobytes = std::stol(capture.read("peak"));
  }
  return run;
}

}  // namespace rezaro::testing
