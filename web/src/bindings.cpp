// The embedding API as plain C functions, for the JavaScript side of the web
// build: it copies its arguments into the module's memory, calls
// rezaro_assemble, reads the result through the accessors and frees it.
// Enums cross as their numbers, in the order of embed/rezaro.h; source lines
// as doubles, exact far beyond any source a page can hold.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "embed/rezaro.h"

namespace {

using rezaro::embed::Assembly;
using rezaro::embed::Diagnostic;

const rezaro::embed::Slot& slotOf(const Assembly* result, int slot) {
  return result->slots.at(static_cast<std::size_t>(slot));
}

Diagnostic diagnosticOf(int id) { return static_cast<Diagnostic>(id); }

}  // namespace

extern "C" {

// `hasImageName` tells an empty image name apart from none.
EMSCRIPTEN_KEEPALIVE Assembly* rezaro_assemble(const char* source, std::size_t sourceSize,
                                               const char* sourceName, std::size_t nameSize,
                                               const char* imageName, std::size_t imageNameSize,
                                               int hasImageName) {
  const std::string_view name(sourceName, nameSize);
  std::optional<std::string_view> image;
  if (hasImageName != 0) {
    image = std::string_view(imageName, imageNameSize);
  }
  return new Assembly(rezaro::embed::assemble({source, sourceSize}, name, image));
}

EMSCRIPTEN_KEEPALIVE void rezaro_free(Assembly* result) { delete result; }

EMSCRIPTEN_KEEPALIVE const char* rezaro_console_data(const Assembly* result) {
  return result->console.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_console_size(const Assembly* result) {
  return result->console.size();
}

// Null when the run wrote no image.
EMSCRIPTEN_KEEPALIVE const char* rezaro_image_data(const Assembly* result) {
  return result->image ? result->image->data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_image_size(const Assembly* result) {
  return result->image ? result->image->size() : 0;
}

EMSCRIPTEN_KEEPALIVE const char* rezaro_image_name_data(const Assembly* result) {
  return result->imageName.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_image_name_size(const Assembly* result) {
  return result->imageName.size();
}

EMSCRIPTEN_KEEPALIVE int rezaro_status(const Assembly* result) { return result->status; }

EMSCRIPTEN_KEEPALIVE int rezaro_failure(const Assembly* result) {
  return static_cast<int>(result->failure);
}

EMSCRIPTEN_KEEPALIVE int rezaro_clock(const Assembly* result) {
  return static_cast<int>(result->settings.clock);
}

EMSCRIPTEN_KEEPALIVE int rezaro_beep(const Assembly* result) {
  return result->settings.beep ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int rezaro_slot_code(const Assembly* result, int slot) {
  return slotOf(result, slot).code;
}

EMSCRIPTEN_KEEPALIVE double rezaro_slot_line(const Assembly* result, int slot) {
  return static_cast<double>(slotOf(result, slot).line);
}

EMSCRIPTEN_KEEPALIVE const char* rezaro_slot_statement_data(const Assembly* result, int slot) {
  return slotOf(result, slot).statement.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_slot_statement_size(const Assembly* result, int slot) {
  return slotOf(result, slot).statement.size();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_slot_diagnostic_count(const Assembly* result, int slot) {
  return slotOf(result, slot).diagnostics.size();
}

EMSCRIPTEN_KEEPALIVE int rezaro_slot_diagnostic(const Assembly* result, int slot, int index) {
  return static_cast<int>(slotOf(result, slot).diagnostics.at(static_cast<std::size_t>(index)));
}

// 0 when no error was reported behind slot 15.
EMSCRIPTEN_KEEPALIVE double rezaro_extra_statement_line(const Assembly* result) {
  return result->extraStatement ? static_cast<double>(result->extraStatement->line) : 0;
}

// -1 when no error was reported behind slot 15.
EMSCRIPTEN_KEEPALIVE int rezaro_extra_statement_diagnostic(const Assembly* result) {
  return result->extraStatement ? static_cast<int>(result->extraStatement->diagnostic) : -1;
}

EMSCRIPTEN_KEEPALIVE int rezaro_diagnostic_is_warning(int id) {
  return rezaro::embed::isWarning(diagnosticOf(id)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* rezaro_diagnostic_japanese_data(int id) {
  return rezaro::embed::japaneseText(diagnosticOf(id)).data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_diagnostic_japanese_size(int id) {
  return rezaro::embed::japaneseText(diagnosticOf(id)).size();
}

EMSCRIPTEN_KEEPALIVE const char* rezaro_diagnostic_english_data(int id) {
  return rezaro::embed::englishText(diagnosticOf(id)).data();
}

EMSCRIPTEN_KEEPALIVE std::size_t rezaro_diagnostic_english_size(int id) {
  return rezaro::embed::englishText(diagnosticOf(id)).size();
}

}  // extern "C"
