// The embedding API as plain C functions, for the JavaScript side of the web
// build: it copies its arguments into the module's memory, calls
// rezaro_assemble, reads the result through the accessors and frees it.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "embed/assemble.h"

namespace {

enum SlotField { CodeField = 0, ErrorField = 1, WarningField = 2, LineField = 3 };

}  // namespace

extern "C" {

// `hasImageName` tells an empty image name apart from none.
EMSCRIPTEN_KEEPALIVE rezaro::Assembly* rezaro_assemble(const char* source, std::size_t sourceSize,
                                                       const char* sourceName, std::size_t nameSize,
                                                       const char* imageName,
                                                       std::size_t imageNameSize,
                                                       int hasImageName) {
  const std::string_view name(sourceName, nameSize);
  std::optional<std::string_view> image;
  if (hasImageName != 0) {
    image = std::string_view(imageName, imageNameSize);
  }
  return new rezaro::Assembly(rezaro::assemble({source, sourceSize}, name, image));
}

EMSCRIPTEN_KEEPALIVE void rezaro_free(rezaro::Assembly* result) { delete result; }

EMSCRIPTEN_KEEPALIVE const char* rezaro_console_data(const rezaro::Assembly* result) {
  return result->console.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_console_size(const rezaro::Assembly* result) {
  return result->console.size();
}

// Null when the run wrote no image.
EMSCRIPTEN_KEEPALIVE const char* rezaro_image_data(const rezaro::Assembly* result) {
  return result->image ? result->image->data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_image_size(const rezaro::Assembly* result) {
  return result->image ? result->image->size() : 0;
}

EMSCRIPTEN_KEEPALIVE const char* rezaro_image_name_data(const rezaro::Assembly* result) {
  return result->imageName.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_image_name_size(const rezaro::Assembly* result) {
  return result->imageName.size();
}

EMSCRIPTEN_KEEPALIVE int rezaro_status(const rezaro::Assembly* result) { return result->status; }

// Field 0 is the code, 1 the error flag, 2 the warning flag, 3 the source line.
EMSCRIPTEN_KEEPALIVE int rezaro_slot_field(const rezaro::Assembly* result, int slot, int field) {
  const rezaro::SlotRecord& record = result->listing.slots.at(static_cast<std::size_t>(slot));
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

EMSCRIPTEN_KEEPALIVE int rezaro_extra_statement_line(const rezaro::Assembly* result) {
  return result->listing.extraStatementLine;
}

}  // extern "C"
