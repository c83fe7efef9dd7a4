#pragma once

namespace rezaro {

class Console;
struct Diagnostics;
struct DirectiveSettings;
struct ImageText;

// Writes the image text to `outputName` as the image file. Returns 0 when it
// was written, 1 (after printing why) when it was not.
int writeImageFile(const char* outputName, const ImageText& image, Console& console);

// Prints the closing summary and, when no error was reported, completes the
// image text with the clock and beep lines and writes the image file. Returns
// 1 when the image file could not be written, else 0.
int completeAssembly(const char* outputName, Diagnostics& diagnostics,
                     const DirectiveSettings& directive, ImageText& image);

}  // namespace rezaro
