#pragma once

namespace rezaro {

// rezaro-run's exit statuses.
inline constexpr int RunCompleted = 0;  // halted or not; also help, version, disassembly
inline constexpr int FileRefused = 1;   // cannot be read, or is no image file
inline constexpr int UsageRefused = 2;  // a wrong option, or a source with errors
inline constexpr int OutputFailed = 3;  // standard output could not be written, in any mode

}  // namespace rezaro
