// The embedding API as plain C functions, for the JavaScript side of the web
// build: it copies its arguments into the module's memory, calls
// rezaro_assemble, reads the result through the accessors and frees it.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "driver/command_line.h"
#include "embed/assemble.h"
#include "platform/console.h"

namespace {

// One finished run, with the name its image was written under.
struct WebAssembly {
  rezaro::Assembly assembly;
  std::string imageName;
};

// Throws away what deriveOutputName would print: the run has printed it already.
class DiscardingSink final : public rezaro::ConsoleSink {
 public:
  void write(const char* /*bytes*/, std::size_t /*size*/) override {}
};

// The image name the run used: the given one, or the one the core derives.
std::string imageNameOf(std::string_view sourceName, std::optional<std::string_view> imageName) {
  if (imageName) {
    return std::string(*imageName);
  }
  std::string derived(sourceName);
  DiscardingSink sink;
  rezaro::Console console(sink);
  if (rezaro::deriveOutputName(derived.data(), console) != 0) {
    return {};
  }
  return derived;
}

enum SlotField { CodeField = 0, ErrorField = 1, WarningField = 2, LineField = 3 };

}  // namespace

extern "C" {

// `hasImageName` tells an empty image name apart from none.
EMSCRIPTEN_KEEPALIVE WebAssembly* rezaro_assemble(const char* source, std::size_t sourceSize,
                                                  const char* sourceName, std::size_t nameSize,
                                                  const char* imageName, std::size_t imageNameSize,
                                                  int hasImageName) {
  const std::string_view name(sourceName, nameSize);
  std::optional<std::string_view> image;
  if (hasImageName != 0) {
    image = std::string_view(imageName, imageNameSize);
  }
  auto* result = new WebAssembly{rezaro::assemble({source, sourceSize}, name, image), {}};
  if (result->assembly.image) {
    result->imageName = imageNameOf(name, image);
  }
  return result;
}

EMSCRIPTEN_KEEPALIVE void rezaro_free(WebAssembly* result) { delete result; }

EMSCRIPTEN_KEEPALIVE const char* rezaro_console_data(const WebAssembly* result) {
  return result->assembly.console.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_console_size(const WebAssembly* result) {
  return result->assembly.console.size();
}

// Null when the run wrote no image.
EMSCRIPTEN_KEEPALIVE const char* rezaro_image_data(const WebAssembly* result) {
  return result->assembly.image ? result->assembly.image->data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_image_size(const WebAssembly* result) {
  return result->assembly.image ? result->assembly.image->size() : 0;
}

EMSCRIPTEN_KEEPALIVE const char* rezaro_image_name_data(const WebAssembly* result) {
  return result->imageName.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_image_name_size(const WebAssembly* result) {
  return result->imageName.size();
}

EMSCRIPTEN_KEEPALIVE int rezaro_status(const WebAssembly* result) {
  return result->assembly.status;
}

// Field 0 is the code, 1 the error flag, 2 the warning flag, 3 the source line.
EMSCRIPTEN_KEEPALIVE int rezaro_slot_field(const WebAssembly* result, int slot, int field) {
  const rezaro::SlotRecord& record =
      result->assembly.listing.slots.at(static_cast<std::size_t>(slot));
  switch (field) {
    case CodeField:
      return record.code;
    case ErrorField:
      return record.error ? 1 : 0;
    case WarningField:
      return record.warning ? 1 : 0;
    case LineField:
      return record.line;
    default:
      return -1;
  }
}

EMSCRIPTEN_KEEPALIVE int rezaro_extra_statement_line(const WebAssembly* result) {
  return result->assembly.listing.extraStatementLine;
}

}  // extern "C"
