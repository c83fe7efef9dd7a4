#pragma once

namespace rezaro {

class Console;

inline constexpr int UsageExitStatus = 255;

void printBanner(Console& console);
// Prints the usage text; returns UsageExitStatus.
int printUsage(Console& console);

// Turns a name ending in ".ASM" (any letter case) into the same name ending in
// ".zir", in place. Returns 0; or 1, after printing why, leaving it unchanged.
int deriveOutputName(char* name, Console& console);

// The whole run for one command line (argument 0 is the program's name);
// returns the exit status: the error count, or UsageExitStatus.
int runAssembler(int argumentCount, char** arguments, Console& console);

}  // namespace rezaro
