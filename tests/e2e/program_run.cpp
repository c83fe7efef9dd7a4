#include "e2e/program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/temp_folder.h"

namespace rezaro::testing {

namespace {

std::string programUnderTest() {
  const char* program = std::getenv("REZARO_PROGRAM");
  if (program == nullptr || *program == '\0') {
    throw std::runtime_error("REZARO_PROGRAM names no program to test");
  }
  return std::filesystem::absolute(program).string();
}

[[noreturn]] void execProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const std::filesystem::path& workingFolder, int outputFile) {
  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  std::vector<std::string> copies(arguments);
  for (std::string& argument : copies) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  if (chdir(workingFolder.c_str()) != 0 || dup2(outputFile, STDOUT_FILENO) < 0) {
    _exit(127);
  }
  execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder) {
  const std::string program = programUnderTest();
  TempFolder capture;
  const std::filesystem::path outputPath = capture / "stdout";
  const int outputFile = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (outputFile < 0) {
    throw std::runtime_error("cannot capture standard output");
  }
  const pid_t child = fork();
  if (child == 0) {
    execProgram(program, arguments, workingFolder, outputFile);
  }
  close(outputFile);
  if (child < 0) {
    throw std::runtime_error("cannot start the program");
  }
  int waitStatus = 0;
  rusage usage{};
  if (wait4(child, &waitStatus, 0, &usage) != child) {
    throw std::runtime_error("lost the program");
  }
  ProgramRun run;
  run.output = readFile(outputPath);
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  run.peakKilobytes = usage.ru_maxrss;
  return run;
}

}  // namespace rezaro::testing
