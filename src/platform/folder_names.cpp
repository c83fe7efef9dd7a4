/*
 * Turns names into normalised paths inside an in-memory folder, and judges whether a file's folder
 * exists purely from the names of the files held.
 */
#include "platform/folder_names.h"

#include <vector>

namespace rezaro {

std::string fileInFolder(std::string_view name) {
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
  // part is the last piece of the name, so a name ending in "/", "." or ".." names no file: "a/"
  // is refused even though "a" was kept.
  if (part.empty() || part == "." || part == ".." || parts.empty()) {
    return {};
  }
  std::string file(parts.front());
  for (std::size_t i = 1; i < parts.size(); ++i) {
    file.append(1, '/').append(parts[i]);
  }
  return file;
}

bool folderHolds(std::string_view file, std::string_view held) {
  const std::size_t separator = file.rfind('/');
  // A top-level file lies in the folder that always exists; otherwise "d/f" needs a held name
  // beginning with "d/".
  return separator == std::string_view::npos || held.starts_with(file.substr(0, separator + 1));
}

}  // namespace rezaro
