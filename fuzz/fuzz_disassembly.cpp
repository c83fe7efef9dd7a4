// libFuzzer target: the fuzzer's bytes are a program (sixteen codes and a
// settings byte), disassembled and assembled again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "image_invariants.h"
#include "invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const std::string violation = rezaro::fuzz::checkDisassembly(bytes); !violation.empty()) {
    rezaro::fuzz::abortOnViolation(violation, bytes);
  }
  return 0;
}
