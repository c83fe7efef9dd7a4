#include "platform/memory_host.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace rezaro {

// The name as a path inside the memory folder: "." parts and doubled slashes
// dropped, ".." undoing the part before it. Empty (refused) when the name is
// absolute, leaves the folder, or does not end in a file's name.
std::string MemoryHost::fileName(const char* name) {
  std::string_view rest(name);
  if (rest.starts_with('/')) {
    return {};
  }
  std::vector<std::string_view> parts;
  std::string_view part;
  while (true) {
    const std::size_t slash = rest.find('/');
    part = rest.substr(0, slash);
    if (part == "..") {
      if (parts.empty()) {
        return {};
      }
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(slash + 1);
  }
  if (part.empty() || part == "." || part == ".." || parts.empty()) {
    return {};
  }
  std::string file(parts.front());
  for (std::size_t i = 1; i < parts.size(); ++i) {
    file.append(1, '/').append(parts[i]);
  }
  return file;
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
