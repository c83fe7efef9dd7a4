#include "e2e/program_run.h"

#include <fcntl.h>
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

// Runs the program through peak_memory, which writes its peak memory use to
// `peakPath`.
[[noreturn]] void execProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const std::filesystem::path& workingFolder, int outputFile,
                              const std::filesystem::path& peakPath) {
  std::vector<std::string> words = {REZARO_PEAK_MEMORY_PROGRAM, peakPath.string(), program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  if (chdir(workingFolder.c_str()) != 0 || dup2(outputFile, STDOUT_FILENO) < 0) {
    _exit(127);
  }
  execv(argv[0], argv.data());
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
    execProgram(program, arguments, workingFolder, outputFile, capture / "peak");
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
  run.output = readFile(outputPath);
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  if (capture.exists("peak")) {
    run.peakKilobytes = std::stol(capture.read("peak"));
  }
  return run;
}

}  // namespace rezaro::testing
