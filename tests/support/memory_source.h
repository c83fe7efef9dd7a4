#pragma once

#include <string>
#include <string_view>

#include "platform/memory_host.h"
#include "platform/source_stream.h"

namespace rezaro::testing {

// A source stream over bytes held in memory, opened through the in-memory host.
struct MemorySource {
  explicit MemorySource(std::string_view bytes, const HostFaults& faults = {}) {
    host.files["source.asm"] = std::string(bytes);
    host.faults = faults;
    opened = stream.open("source.asm");
  }

  MemoryHost host;
  SourceStream stream{host};
  bool opened = false;
};

}  // namespace rezaro::testing
