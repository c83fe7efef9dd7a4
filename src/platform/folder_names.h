#pragma once

#include <string>
#include <string_view>

namespace rezaro {

// Names in a folder held in memory, which holds plain files and a folder while
// a file lies in it, with no devices and no links.

// `name` as a path inside the folder, '/' between its parts: "." parts and
// doubled slashes dropped, ".." undoing the part before it ("./a" is "a").
// Empty (refused) when the name is absolute, leaves the folder, or does not
// end in a file's name.
[[nodiscard]] std::string fileInFolder(std::string_view name);

// Whether the folder that `file` (as fileInFolder() gives it) would lie in
// exists while `held` is there: the top folder always does.
[[nodiscard]] bool folderHolds(std::string_view file, std::string_view held);

}  // namespace rezaro
