/*
 * Creates a uniquely named folder under the system's temporary folder with mkdtemp and removes it,
 * with everything in it, on destruction. readFile and writeFile move whole files as raw bytes and
 * throw std::runtime_error when they fail.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace rezaro::testing {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "rezaro-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, so the pattern becomes the created folder's
  // path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a temporary folder");
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Owner permissions are added back to the folder itself first, so that its entries can still be
  // removed. Errors go to ignored rather than being thrown.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(std::string_view name, std::string_view bytes) const {
  writeFile(path_ / name, bytes);
}

std::string TempFolder::read(std::string_view name) const { return readFile(path_ / name); }

bool TempFolder::exists(std::string_view name) const {
  return std::filesystem::exists(path_ / name);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream is checked only after writing, so a file that failed to open is reported here too.
  if (!file) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace rezaro::testing
