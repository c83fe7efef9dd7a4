/*
 * Builds a table of the catalogue's texts in the order of the .def file, the same order that
 * numbers MessageId.
 */
#include "diagnostics/messages.h"

#include <array>
#include <cstddef>

namespace rezaro {

namespace {

constexpr std::array Catalogue = {
#define REZARO_MESSAGE(name, kind, bytes, text, english) &messages::name,
#include "diagnostics/message_catalogue.def"
#undef REZARO_MESSAGE
};

}  // namespace

// at() throws std::out_of_range for an id past the end of the table.
const ConsoleText& messageText(MessageId id) { return *Catalogue.at(static_cast<std::size_t>(id)); }

}  // namespace rezaro
