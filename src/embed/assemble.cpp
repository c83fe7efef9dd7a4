/*
 * Runs the assembler entirely in memory. assemble puts the source into a MemoryHost, builds a
 * command line and calls runWords. It then collects the console bytes, the listing and the status,
 * and on status 0 the written image.
 */
#include "embed/assemble.h"

#include <vector>

#include "driver/command_line.h"
#include "platform/memory_host.h"

namespace rezaro {

int runWords(std::vector<std::string>& words, Host& host, ListingRecord* listing) {
  std::vector<char*> arguments;
  for (std::string& word : words) {
    // data() gives each word's writable buffer, and the final null ends the array as argv's does.
    arguments.push_back(word.data());
  }
  arguments.push_back(nullptr);
  return runAssembler(static_cast<int>(words.size()), arguments.data(), host, listing);
}

Assembly assemble(std::string_view sourceBytes, std::string_view sourceName,
                  std::optional<std::string_view> imageName) {
  MemoryHost host;
  const std::string sourceText(sourceName);
  // A source name whose fileName is empty stores no file.
  if (const std::string file = MemoryHost::fileName(sourceText.c_str()); !file.empty()) {
    host.files[file] = std::string(sourceBytes);
  }
  std::vector<std::string> words = {"rezaro", std::string(sourceName)};
  if (imageName) {
    words.emplace_back(*imageName);
  }
  Assembly assembly;
  assembly.status = runWords(words, host, &assembly.listing);
  assembly.console = std::move(host.consoleBytes);
  if (assembly.status == 0) {
    // The name as the run left it: derived from the source name, or given.
    assembly.imageName = words.back();
    assembly.image = host.files.at(MemoryHost::fileName(assembly.imageName.c_str()));
  }
  return assembly;
}

}  // namespace rezaro
