#pragma once

#include "driver/run_outcome.h"

namespace rezaro {

class Console;
class Host;
struct DiagnosticCounts;
struct ProgramImage;

// Prints the closing summary and, when no error was reported, writes the image
// file of `program`. Returns None, or after printing why, the reason the image
// file was not written.
[[nodiscard]] RunFailure completeAssembly(const char* outputName, Host& host, Console& console,
                                          const DiagnosticCounts& counts,
                                          const ProgramImage& program);

}  // namespace rezaro
