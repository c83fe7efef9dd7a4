// libFuzzer target: the fuzzer's bytes go through the directive scan alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  if (const std::string violation = rezaro::fuzz::checkDirective(source); !violation.empty()) {
    rezaro::fuzz::abortOnViolation(violation, source);
  }
  return 0;
}
