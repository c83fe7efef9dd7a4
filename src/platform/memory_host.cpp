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
  const std::string file = fileName(name);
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
