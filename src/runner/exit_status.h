#pragma once

namespace rezaro {

// rezaro-run's exit statuses, named as rezaro's UsageExitStatus is.
inline constexpr int CompletedExitStatus = 0;     // halted or not; also help, version, disassembly
inline constexpr int FileRefusedExitStatus = 1;   // cannot be read, or is no image file
inline constexpr int UsageRefusedExitStatus = 2;  // a wrong option, or a source with errors
// Standard output could not be written, in any mode.
inline constexpr int OutputFailedExitStatus = 3;

}  // namespace rezaro
