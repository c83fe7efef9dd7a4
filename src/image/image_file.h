#pragma once

#include <string_view>

namespace rezaro {

class Host;

enum class ImageWrite {
  Written,
  IsSource,    // the name names the source file: nothing was touched
  NotOpened,   // could not be created or opened: nothing was touched
  NotWritten,  // writing, flushing, closing or replacing failed
};

// Writes `text` as the image file `name`, every line feed as CR LF. A regular
// file, or a name that does not exist yet, is replaced whole or not at all:
// the image goes to a temporary file beside it, which then takes its place.
// Anything else (a device, a FIFO), or a folder where no temporary file can be
// made, is written in place.
[[nodiscard]] ImageWrite writeImage(Host& host, const char* name, std::string_view text);

}  // namespace rezaro
