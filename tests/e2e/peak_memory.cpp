// peak_memory RESULT PROGRAM [ARGUMENTS...]: runs PROGRAM and writes its peak
// resident set size in KiB to the file RESULT; ends as PROGRAM ended.
//
// The kernel counts in a child's peak the pages of the process that forked it,
// held until the exec; this tiny static program keeps those few, so that what
// is measured is the program itself and not the test that started it.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    return 127;
  }
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    return 127;
  }
  std::FILE* result = std::fopen(argv[1], "w");
  if (result == nullptr) {
    return 127;
  }
  std::fprintf(result, "%ld\n", usage.ru_maxrss);
  std::fclose(result);
  if (WIFSIGNALED(status)) {
    // End the same way, so that whoever started us sees the signal.
    std::signal(WTERMSIG(status), SIG_DFL);
    std::raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
