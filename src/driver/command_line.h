#pragma once

namespace rezaro {

class Console;
class Host;
struct ListingRecord;

inline constexpr int UsageExitStatus = 255;

// Turns a name ending in ".ASM" (any letter case) into the same name ending in
// ".zir", in place. Returns 0; or 1, after printing why, leaving it unchanged.
[[nodiscard]] int deriveOutputName(char* name, Console& console);

// The whole run for one command line (argument 0 is the program's name), all
// of its I/O through `host`; returns the exit status: the error count, or
// UsageExitStatus. When `listing` is given, it receives what each slot came to.
[[nodiscard]] int runAssembler(int argumentCount, char** arguments, Host& host,
                               ListingRecord* listing = nullptr);

}  // namespace rezaro
