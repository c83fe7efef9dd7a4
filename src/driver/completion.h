#pragma once

namespace rezaro {

class Host;
struct Diagnostics;
struct ProgramImage;

// Prints the closing summary and, when no error was reported, writes the image
// file of `program`. Returns 1 when the image file could not be written, else 0.
[[nodiscard]] int completeAssembly(const char* outputName, Host& host, Diagnostics& diagnostics,
                                   const ProgramImage& program);

}  // namespace rezaro
