/*
 * Runs a program on a pseudo-terminal of its own and collects what it writes there. The
 * constructor opens the master side, prepares the terminal side and forks. The child makes that
 * terminal its controlling terminal and its standard streams, then execs the program. The parent
 * keeps only the master: readSome appends to the shared output buffer, which waitFor and finish
 * drive until a text appears, the terminal closes or a deadline passes. finish reaps the child and
 * resets it, so the destructor kills only a child that is still there.
 */
#include "e2e/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace rezaro::testing {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int millisecondsUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Clamped at zero so a passed deadline gives poll a zero timeout, not a negative one, which poll
  // would treat as waiting forever.
  return left < 0 ? 0 : static_cast<int>(left);
}

// The terminal's side of the pair, set to pass output bytes unchanged and to
// echo nothing.
int openTerminalSide(int master) {
  // grantpt and unlockpt have to come before the terminal side named by ptsname can be opened.
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("cannot set up the pseudo-terminal");
  }
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios settings{};
  if (terminal < 0 || tcgetattr(terminal, &settings) != 0) {
    throw std::runtime_error("cannot open the pseudo-terminal");
  }
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  if (tcsetattr(terminal, TCSANOW, &settings) != 0) {
    throw std::runtime_error("cannot set the pseudo-terminal up");
  }
  return terminal;
}

void setTerminalEnvironment(const std::vector<std::string>& environment) {
  for (const char* name :
       {"LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "NO_COLOR", "TERM"}) {
    unsetenv(name);
  }
  for (const std::string& setting : environment) {
    const std::size_t equals = setting.find('=');
    // A setting without '=' has equals at npos, and npos + 1 wraps to 0, so the whole setting
    // becomes both the name and the value.
    setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
  }
}

[[noreturn]] void startProgram(const std::string& program, int terminal,
                               const std::vector<std::string>& arguments,
                               const std::filesystem::path& workingFolder,
                               const std::vector<std::string>& environment) {
  // setsid drops the inherited controlling terminal so that TIOCSCTTY can make this one the
  // controlling terminal. Any failure here, like a failed execv, exits with 127.
  if (setsid() < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0 || dup2(terminal, STDIN_FILENO) < 0 ||
      dup2(terminal, STDOUT_FILENO) < 0 || dup2(terminal, STDERR_FILENO) < 0 ||
      chdir(workingFolder.c_str()) != 0) {
    _exit(127);
  }
  close(terminal);
  std::vector<std::string> command = {program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : command) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  // The environment is changed only in the child, after the fork, so the test process keeps its
  // own.
  setTerminalEnvironment(environment);
  execv(argv[0], argv.data());
  _exit(127);
}

}  // namespace

TerminalSession::TerminalSession(const std::vector<std::string>& arguments,
                                 const std::filesystem::path& workingFolder,
                                 const std::vector<std::string>& environment, Program program)
    : master_(posix_openpt(O_RDWR | O_NOCTTY)) {
  const std::string absoluteProgram = programUnderTest(program).string();
  if (master_ < 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const int terminal = openTerminalSide(master_);
  child_ = fork();
  if (child_ == 0) {
    close(master_);
    startProgram(absoluteProgram, terminal, arguments, workingFolder, environment);
  }
  // The parent drops its copy of the terminal side. Once the program and everything it started
  // close theirs, reading the master fails, and readSome reports the close.
  close(terminal);
  if (child_ < 0) {
    throw std::runtime_error("cannot start the program");
  }
}

TerminalSession::~TerminalSession() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    // Waiting after the kill reaps the child so that no zombie is left.
    waitpid(child_, nullptr, 0);
  }
  close(master_);
}

bool TerminalSession::readSome(int milliseconds) {
  pollfd ready{master_, POLLIN, 0};
  if (poll(&ready, 1, milliseconds) <= 0) {
    // A timeout or a poll error counts as a terminal still open with nothing to read.
    return true;
  }
  char chunk[4096];
  const ssize_t size = read(master_, chunk, sizeof chunk);
  if (size <= 0) {
    return false;  // EIO: the program and all it started have let go of the terminal
  }
  output_.append(chunk, static_cast<std::size_t>(size));
  return true;
}

bool TerminalSession::waitFor(std::string_view text, double seconds) {
  const Clock::time_point deadline = deadlineAfter(seconds);
  while (output_.find(text) == std::string::npos) {
    if (Clock::now() >= deadline || !readSome(millisecondsUntil(deadline))) {
      // Looks once more, because the last read may have brought the text just before the deadline
      // or the close.
      return output_.find(text) != std::string::npos;
    }
  }
  return true;
}

void TerminalSession::type(std::string_view bytes) {
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("cannot type on the pseudo-terminal");
  }
}

int TerminalSession::finish(double seconds) {
  const Clock::time_point deadline = deadlineAfter(seconds);
  // Drains the output until the terminal closes or the deadline passes.
  while (Clock::now() < deadline && readSome(millisecondsUntil(deadline))) {
  }
  int status = 0;
  pid_t ended = 0;
  // The terminal closes as the program exits, a moment before it can be waited for.
  do {
    ended = waitpid(child_, &status, WNOHANG);
  } while (ended == 0 && Clock::now() < deadline && usleep(10000) == 0);
  // ended is 0 at the deadline and -1 on an error; either way the child is killed.
  if (ended != child_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    child_ = -1;
    return -1;
  }
  child_ = -1;
  // A child ended by a signal also gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string withoutEscapes(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      // Jumps to the 'm' that ends the sequence, and the loop's ++i steps past it. For example,
      // "a\x1b[31mb" gives "ab". Without an 'm', the rest of the text is dropped.
      i = text.find('m', i);
      if (i == std::string_view::npos) {
        break;
      }
      continue;
    }
    plain += text[i];
  }
  return plain;
}

}  // namespace rezaro::testing
