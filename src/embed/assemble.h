#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "driver/assembly_pass.h"

namespace rezaro {

// One run of the assembler, as an embedding program sees it.
struct Assembly {
  std::string console;               // exactly what a pipe would receive
  std::optional<std::string> image;  // the image file's bytes, when one was written
  std::string imageName;             // the name it was written under: given or derived
  int status = 0;                    // the exit status
  ListingRecord listing;             // each slot's code, messages and source line
};

// Runs `rezaro sourceName [imageName]` as it would run in a folder that holds
// only the file `sourceName` with `sourceBytes`, all in memory.
[[nodiscard]] Assembly assemble(std::string_view sourceBytes, std::string_view sourceName,
                                std::optional<std::string_view> imageName = std::nullopt);

}  // namespace rezaro
