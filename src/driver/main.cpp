/*
 * Runs one command line on the system host and returns its exit status.
 */
#include "driver/command_line.h"
#include "platform/system_host.h"

int main(int argc, char** argv) {
  rezaro::prepareProcess();
  rezaro::SystemHost host;
  return rezaro::runAssembler(argc, argv, host).status;
}
