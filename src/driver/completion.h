#pragma once

#include <functional>
#include <string_view>

#include "driver/assembler_outcome.h"
#include "platform/host.h"

namespace rezaro {

class Console;
struct DiagnosticCounts;
struct ProgramImage;

// Prints the message that says `failure` about the file `subject`; nothing for
// None and Usage, which the usage text alone says.
void printFailureMessage(Console& console, RunFailure failure, std::string_view subject);

// Puts the image's bytes under its name, as the file system at hand takes them.
using ImageWriter = std::function<ImageWriteOutcome(const char* name, std::string_view bytes)>;

// Writes through `host`, which decides how an existing file is replaced.
[[nodiscard]] ImageWriter imageWriterOf(Host& host);

// Prints the closing summary and, when no error was reported, hands the image
// of `program` to `writeImage`. Returns None, or after printing why, the
// reason the image file was not written.
[[nodiscard]] RunFailure completeAssembly(const char* outputName, const ImageWriter& writeImage,
                                          Console& console, const DiagnosticCounts& counts,
                                          const ProgramImage& program);

// The same, the image file written through `host`.
[[nodiscard]] RunFailure completeAssembly(const char* outputName, Host& host, Console& console,
                                          const DiagnosticCounts& counts,
                                          const ProgramImage& program);

}  // namespace rezaro
