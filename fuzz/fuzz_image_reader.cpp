// libFuzzer target: the fuzzer's bytes are an image file for the reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "image_invariants.h"
#include "invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const std::string violation = rezaro::fuzz::checkImageReader(bytes); !violation.empty()) {
    rezaro::fuzz::abortOnViolation(violation, bytes);
  }
  return 0;
}
