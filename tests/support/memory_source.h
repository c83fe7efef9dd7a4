#pragma once

#include <string>
#include <string_view>

#include "platform/memory_host.h"
#include "source/host_source.h"
#include "source/source_stream.h"
#include "support/faulty_host.h"

namespace rezaro::testing {

// A source stream over bytes held in memory, opened through the in-memory host.
struct MemorySource {
  explicit MemorySource(std::string_view bytes, const HostFaults& faults = {})
      : host(files, faults) {
    files.files["source.asm"] = std::string(bytes);
    opened = source.open("source.asm");
  }

  MemoryHost files;
  FaultyHost host;
  HostSource source{host};
  SourceStream stream{source};
  bool opened = false;
};

}  // namespace rezaro::testing
