#include "platform/memory_host.h"

#include <algorithm>
#include <filesystem>

namespace rezaro {

std::string MemoryHost::fileName(const char* name) {
  const std::filesystem::path path = std::filesystem::path(name).lexically_normal();
  if (!path.has_filename() || path == "." || path == ".." || path.is_absolute() ||
      *path.begin() == "..") {
    return {};
  }
  return path.generic_string();
}

bool MemoryHost::folderExists(const std::string& file) const {
  const std::size_t separator = file.rfind('/');
  if (separator == std::string::npos) {
    return true;
  }
  const std::string folder = file.substr(0, separator + 1);
  return std::any_of(files.begin(), files.end(),
                     [&folder](const auto& entry) { return entry.first.starts_with(folder); });
}

bool MemoryHost::openSource(const char* name) {
  const std::string file = fileName(name);
  const auto found = files.find(file);
  if (faults.openFails || file.empty() || found == files.end()) {
    return false;
  }
  sourceName_ = file;
  source_ = found->second;
  sourcePosition_ = 0;
  sourceOpen_ = true;
  sourceFailed_ = false;
  return true;
}

std::size_t MemoryHost::readSource(unsigned char* buffer, std::size_t room) {
  if (!sourceOpen_ || sourceFailed_) {
    return 0;
  }
  std::size_t size = std::min(room, source_.size() - sourcePosition_);
  if (faults.readFailsAfter != HostFaults::Never &&
      sourcePosition_ + size >= faults.readFailsAfter) {
    size = faults.readFailsAfter > sourcePosition_ ? faults.readFailsAfter - sourcePosition_ : 0;
    sourceFailed_ = true;
  }
  std::copy_n(source_.data() + sourcePosition_, size, buffer);
  sourcePosition_ += size;
  return size;
}

bool MemoryHost::rewindSource() {
  if (!sourceOpen_ || faults.rewindFails) {
    return false;
  }
  sourcePosition_ = 0;
  sourceFailed_ = false;
  return true;
}

bool MemoryHost::namesSource(const char* name) {
  return !sourceName_.empty() && fileName(name) == sourceName_;
}

ImageNameKind MemoryHost::imageNameKind(const char* name) {
  // Whatever is not a file's name names a folder.
  return fileName(name).empty() ? ImageNameKind::Other : ImageNameKind::RegularOrMissing;
}

bool MemoryHost::createTemporaryImage(const char* name) {
  const std::string file = fileName(name);
  if (faults.temporaryFails || file.empty() || !folderExists(file)) {
    return false;
  }
  imageTarget_ = file;
  image_.clear();
  imageOpen_ = temporaryExists_ = true;
  return true;
}

bool MemoryHost::openImageInPlace(const char* name) {
  const std::string file = fileName(name);
  if (file.empty() || !folderExists(file)) {
    return false;
  }
  imageTarget_ = file;
  files[file].clear();
  image_.clear();
  imageOpen_ = true;
  return true;
}

bool MemoryHost::writeImage(const char* bytes, std::size_t size) {
  if (!imageOpen_) {
    return false;
  }
  std::size_t accepted = size;
  if (faults.writeFailsAfter != HostFaults::Never) {
    const std::size_t written = image_.size();
    accepted =
        std::min(size, faults.writeFailsAfter > written ? faults.writeFailsAfter - written : 0);
  }
  image_.append(bytes, accepted);
  if (!temporaryExists_) {
    files[imageTarget_] = image_;  // written in place: the file changes as it is written
  }
  return accepted == size;
}

bool MemoryHost::closeImage() {
  const bool wasOpen = imageOpen_;
  imageOpen_ = false;
  return wasOpen && !faults.closeFails;
}

bool MemoryHost::replaceImage() {
  if (!temporaryExists_ || faults.renameFails) {
    return false;
  }
  files[imageTarget_] = image_;
  temporaryExists_ = false;
  return true;
}

void MemoryHost::discardTemporaryImage() {
  if (temporaryExists_) {
    imageOpen_ = temporaryExists_ = false;
    image_.clear();
  }
}

}  // namespace rezaro
