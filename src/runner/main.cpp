/*
 * Prepares the process, then runs rezaro-run on the system host and returns its status.
 */
#include "platform/system_host.h"
#include "runner/runner.h"

int main(int argc, char** argv) {
  rezaro::prepareProcess();
  rezaro::SystemHost host;
  return rezaro::runRezaroRun(argc, argv, {host, host.errorConsole(), rezaro::userLanguage()});
}
