#include "platform/folder_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rezaro {
namespace {

// The lexical rules of std::filesystem are the judge; the product does without
// the library, which would double the page's WebAssembly.
std::string lexicalFileName(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(name).lexically_normal();
  if (!path.has_filename() || path == "." || path == ".." || path.is_absolute() ||
      *path.begin() == "..") {
    return {};
  }
  return path.generic_string();
}

// Every name of up to four parts made of these, joined by '/'.
std::vector<std::string> namesFrom(const std::vector<std::string>& parts) {
  std::vector<std::string> names = {""};
  std::vector<std::string> shorter = {""};
  for (int length = 1; length <= 4; ++length) {
    std::vector<std::string> longer;
    for (const std::string& head : shorter) {
      for (const std::string& part : parts) {
        longer.push_back(length == 1 ? part : head + "/" + part);
      }
    }
    names.insert(names.end(), longer.begin(), longer.end());
    shorter = std::move(longer);
  }
  return names;
}

TEST(FolderNames, FollowTheLexicalRulesOfPaths) {
  for (const std::string& name : namesFrom({"", ".", "..", "a", "b.asm", "..x", ".zir"})) {
    EXPECT_EQ(fileInFolder(name), lexicalFileName(name)) << '"' << name << '"';
  }
}

}  // namespace
}  // namespace rezaro
