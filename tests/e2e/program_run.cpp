#include "e2e/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "support/temp_folder.h"

namespace rezaro::testing {

namespace {

// The command that starts the program under test: its absolute name, behind
// the runner named by REZARO_RUNNER (Wine's loader for a Windows build) if any,
// all behind peak_memory, which writes the peak memory use to `peakPath`.
std::vector<std::string> programCommand(const std::filesystem::path& peakPath) {
  const char* program = std::getenv("REZARO_PROGRAM");
  if (program == nullptr || *program == '\0') {
    throw std::runtime_error("REZARO_PROGRAM names no program to test");
  }
  std::vector<std::string> command = {REZARO_PEAK_MEMORY_PROGRAM, peakPath.string()};
  if (const char* runner = std::getenv("REZARO_RUNNER"); runner != nullptr && *runner != '\0') {
    command.emplace_back(runner);
  }
  command.push_back(std::filesystem::absolute(program).string());
  return command;
}

[[noreturn]] void execProgram(std::vector<std::string> command,
                              const std::filesystem::path& workingFolder, int outputFile) {
  std::vector<char*> argv;
  for (std::string& word : command) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  // A broken pipe must end the program as it would from a shell.
  std::signal(SIGPIPE, SIG_DFL);
  if (chdir(workingFolder.c_str()) != 0 || dup2(outputFile, STDOUT_FILENO) < 0) {
    _exit(127);
  }
  execv(argv[0], argv.data());
  _exit(127);
}

// A pipe whose reading end is already closed: every write to it fails.
int closedPipe() {
  int ends[2];
  if (pipe(ends) != 0) {
    return -1;
  }
  close(ends[0]);
  return ends[1];
}

}  // namespace

bool programIsForWindows() { return std::getenv("REZARO_TARGET_WINDOWS") != nullptr; }

ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder, StandardOutput output) {
  TempFolder capture;
  std::vector<std::string> command = programCommand(capture / "peak");
  command.insert(command.end(), arguments.begin(), arguments.end());
  const std::filesystem::path outputPath = capture / "stdout";
  const int outputFile = output == StandardOutput::Captured
                             ? open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                             : closedPipe();
  if (outputFile < 0) {
    throw std::runtime_error("cannot set up standard output");
  }
  const pid_t child = fork();
  if (child == 0) {
    execProgram(command, workingFolder, outputFile);
  }
  close(outputFile);
  if (child < 0) {
    throw std::runtime_error("cannot start the program");
  }
  int waitStatus = 0;
  if (waitpid(child, &waitStatus, 0) != child) {
    throw std::runtime_error("lost the program");
  }
  ProgramRun run;
  if (output == StandardOutput::Captured) {
    run.output = readFile(outputPath);
  }
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  if (capture.exists("peak")) {
    run.peakKilobytes = std::stol(capture.read("peak"));
  }
  return run;
}

}  // namespace rezaro::testing
