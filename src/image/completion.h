#pragma once

namespace rezaro {

class Host;
struct Diagnostics;
struct DirectiveSettings;
struct ImageText;

// Prints the closing summary and, when no error was reported, completes the
// image text with the clock and beep lines and writes the image file. Returns
// 1 when the image file could not be written, else 0.
[[nodiscard]] int completeAssembly(const char* outputName, Host& host, Diagnostics& diagnostics,
                                   const DirectiveSettings& directive, ImageText& image);

}  // namespace rezaro
