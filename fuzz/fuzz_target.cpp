// libFuzzer target: the fuzzer's bytes go to the one check that
// REZARO_FUZZ_CHECK names (fuzz/CMakeLists.txt builds a target per check); a
// broken invariant aborts, so that the fuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check_invariants.h"
#include "image_invariants.h"
#include "invariants.h"
#include "run_invariants.h"

// An input allocates a few kilobytes, so 16 MiB of freed blocks held back still
// catch a use after free, and the fuzzer no longer pages in 256 MiB of fresh
// memory for them.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const std::string violation = rezaro::fuzz::REZARO_FUZZ_CHECK(bytes); !violation.empty()) {
    rezaro::fuzz::abortOnViolation(violation, bytes);
  }
  return 0;
}
