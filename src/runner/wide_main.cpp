#include "platform/system_host.h"
#include "runner/runner.h"

// The Windows entry: the command line is taken in UTF-16, so that a file name
// outside the system's ANSI code page still opens.
int wmain(int argc, wchar_t** argv) {
  rezaro::prepareProcess();
  rezaro::SystemHost host;
  rezaro::Utf8CommandLine commandLine(argc, argv);
  return rezaro::runRezaroRun(argc, commandLine.arguments(),
                              {host, host.errorConsole(), rezaro::userLanguage()});
}
