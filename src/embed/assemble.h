#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/assembly_pass.h"

namespace rezaro {

class Host;

// One run of the assembler, as an embedding program sees it.
struct Assembly {
  std::string console;               // exactly what a pipe would receive
  std::optional<std::string> image;  // the image file's bytes, when one was written
  std::string imageName;             // the name it was written under: given or derived
  int status = 0;                    // the exit status
  ListingRecord listing;             // each slot's code, messages and source line
};

// Runs the assembler on a command line of `words` (the program's name first),
// all of its I/O through `host`, and returns the exit status. The words are
// written in place as a command line's are: a derived image name replaces the
// source name's extension.
[[nodiscard]] int runWords(std::vector<std::string>& words, Host& host,
                           ListingRecord* listing = nullptr);

// Runs `rezaro sourceName [imageName]` as it would run in a folder that holds
// only the file `sourceName` with `sourceBytes`, all in memory.
[[nodiscard]] Assembly assemble(std::string_view sourceBytes, std::string_view sourceName,
                                std::optional<std::string_view> imageName = std::nullopt);

}  // namespace rezaro
