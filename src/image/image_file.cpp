/*
 * Writes image text to the named file. The source's own name is refused. A regular or missing name
 * goes through a temporary file that then replaces it. Anything else, or a name where no temporary
 * can be made, is opened and written in place.
 */
#include "image/image_file.h"

#include "platform/host.h"
#include "platform/line_ends.h"

namespace rezaro {

namespace {

bool writeWithCrLf(Host& host, std::string_view text) {
  char chunk[1024];
  while (!text.empty()) {
    const std::size_t size = copyWithCrLf(text, chunk, sizeof chunk);
    if (!host.writeImage(chunk, size)) {
      return false;
    }
  }
  return true;
}

ImageWrite writeThroughTemporary(Host& host, std::string_view text) {
  const bool written = writeWithCrLf(host, text);
  // closeImage runs even after a failed write, so the temporary is closed before it is discarded.
  if (host.closeImage() && written && host.replaceImage()) {
    return ImageWrite::Written;
  }
  host.discardTemporaryImage();
  return ImageWrite::NotWritten;
}

}  // namespace

ImageWrite writeImage(Host& host, const char* name, std::string_view text) {
  if (host.namesSource(name)) {
    return ImageWrite::IsSource;
  }
  if (host.imageNameKind(name) == ImageNameKind::RegularOrMissing &&
      host.createTemporaryImage(name)) {
    return writeThroughTemporary(host, text);
  }
  if (!host.openImageInPlace(name)) {
    return ImageWrite::NotOpened;
  }
  const bool written = writeWithCrLf(host, text);
  return host.closeImage() && written ? ImageWrite::Written : ImageWrite::NotWritten;
}

}  // namespace rezaro
