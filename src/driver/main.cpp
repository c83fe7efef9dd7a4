#include "driver/command_line.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  rezaro::StandardOutput standardOutput;
  rezaro::Console console(standardOutput);
  const int status = rezaro::runAssembler(argc, argv, console);
  console.flush();
  return status;
}
