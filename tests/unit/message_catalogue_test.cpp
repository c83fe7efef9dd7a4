#include <gtest/gtest.h>

#include <string_view>

#include "support/shift_jis.h"

namespace rezaro {
namespace {

struct CatalogueEntry {
  const char* name;
  std::string_view shiftJis;
  std::string_view text;
};

constexpr CatalogueEntry Catalogue[] = {
#define REZARO_MESSAGE(name, kind, bytes, text) {#name, {bytes, sizeof(bytes) - 1}, text},
#include "diagnostics/message_catalogue.def"
#undef REZARO_MESSAGE
};

// A mistyped byte in the catalogue would print a wrong character on every
// Japanese console; decoding each entry catches it.
TEST(MessageCatalogue, EveryEntryIsItsTextInShiftJis) {
  for (const CatalogueEntry& entry : Catalogue) {
    EXPECT_EQ(testing::fromShiftJis(entry.shiftJis), entry.text) << entry.name;
  }
}

}  // namespace
}  // namespace rezaro
