/*
 * Serves the source from the files map and writes images back into it, finding both by names
 * normalised with fileInFolder(). openSource() copies the file's content into source_, so changes
 * to the map do not reach a source being read. The source's name is kept to refuse an image that
 * would overwrite it.
 */
#include "platform/memory_host.h"

#include <algorithm>
#include <string_view>

#include "platform/folder_names.h"

namespace rezaro {

// An empty held name makes folderHolds() true only for a top-level file.
bool MemoryHost::folderExists(const std::string& file) const {
  // The top folder exists even empty.
  return folderHolds(file, {}) ||
         std::any_of(files.begin(), files.end(),
                     [&file](const auto& entry) { return folderHolds(file, entry.first); });
}

bool MemoryHost::openSource(const char* name) {
  const std::string file = fileInFolder(name);
  const auto found = files.find(file);
  if (file.empty() || found == files.end()) {
    return false;
  }
  sourceName_ = file;
  source_ = found->second;
  sourcePosition_ = 0;
  sourceOpen_ = true;
  return true;
}

std::size_t MemoryHost::readSource(unsigned char* buffer, std::size_t room) {
  if (!sourceOpen_) {
    return 0;
  }
  // Reading never goes past the end: at the end the size is zero, which tells the reader the input
  // has ended.
  const std::size_t size = std::min(room, source_.size() - sourcePosition_);
  std::copy_n(source_.data() + sourcePosition_, size, buffer);
  sourcePosition_ += size;
  return size;
}

bool MemoryHost::rewindSource() {
  sourcePosition_ = 0;
  return sourceOpen_;
}

ImageWriteOutcome MemoryHost::writeImage(const char* name, std::string_view bytes) {
  const std::string file = fileInFolder(name);
  // This check comes before the folder check and still applies after closeSource(), because
  // sourceName_ survives the close.
  if (!sourceName_.empty() && file == sourceName_) {
    return ImageWriteOutcome::NamesSource;
  }
  if (file.empty() || !folderExists(file)) {
    return ImageWriteOutcome::NotCreated;
  }
  files[file] = std::string(bytes);
  return ImageWriteOutcome::Written;
}

}  // namespace rezaro
