// Links the assembler and the processor with nothing above them: a layer
// that called into the listing, a program or the embedding API would fail
// to link here. Assembles a program and runs it two clocks.
#include <cstdio>

#include "assembler/assembly.h"
#include "processor/processor.h"

int main() {
  const rezaro::Assembly assembly = rezaro::assemble("MOVA 0101\nOUT 0011\n");
  const rezaro::Processor processor(assembly.image().codes);
  const rezaro::MachineState state = processor.clock(processor.clock({}, 0), 0);
  if (assembly.counts.errorCount != 0 || state.a != 5 || state.out != 3) {
    std::fputs("the assembled program did not run as written\n", stderr);
    return 1;
  }
  return 0;
}
