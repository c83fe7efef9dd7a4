// libFuzzer program: the fuzzer's bytes go to the one check that the name it
// was started by selects (fuzz/CMakeLists.txt links each target's name to this
// program); a broken invariant aborts, so that the fuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check_invariants.h"
#include "image_invariants.h"
#include "invariants.h"
#include "run_invariants.h"

namespace {

using Check = std::string (*)(std::string_view);

struct Target {
  std::string_view name;
  Check check;
};

constexpr Target Targets[] = {
#define REZARO_FUZZ_TARGET(name, check) {#name, rezaro::fuzz::check},
#include "fuzz_targets.def"
#undef REZARO_FUZZ_TARGET
};

Check chosenCheck = nullptr;

std::string_view baseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// An input allocates a few kilobytes, so 16 MiB of freed blocks held back still
// catch a use after free, and the fuzzer no longer pages in 256 MiB of fresh
// memory for them.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv) {
  const std::string_view name = baseName((*argv)[0]);
  for (const Target& target : Targets) {
    if (target.name == name) {
      chosenCheck = target.check;
      return 0;
    }
  }
  std::fprintf(stderr, "rezaro_fuzz: start it by a target's name:");
  for (const Target& target : Targets) {
    std::fprintf(stderr, " %.*s", static_cast<int>(target.name.size()), target.name.data());
  }
  std::fprintf(stderr, "\n");
  std::exit(2);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const std::string violation = chosenCheck(bytes); !violation.empty()) {
    rezaro::fuzz::abortOnViolation(violation, bytes);
  }
  return 0;
}
