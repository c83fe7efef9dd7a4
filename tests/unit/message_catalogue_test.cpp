#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/shift_jis.h"

namespace rezaro {
namespace {

struct CatalogueEntry {
  const char* name;
  std::string_view shiftJis;
  std::string_view text;
  std::string_view english;
};

constexpr CatalogueEntry Catalogue[] = {
#define REZARO_MESSAGE(name, kind, bytes, text, english) \
  {#name, {bytes, sizeof(bytes) - 1}, text, english},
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

// The placeholders of a text, in order: "%s", "%d", "%2d", "%02x".
std::vector<std::string> placeholders(std::string_view text) {
  std::vector<std::string> found;
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
    const std::size_t end = text.find_first_of("sdx", at);
    found.emplace_back(text.substr(at, end + 1 - at));
  }
  return found;
}

// The English meaning stands in for the text where Japanese cannot be read: it
// must carry the same placeholders, in plain ASCII.
TEST(MessageCatalogue, EveryEntryHasAnEnglishMeaningWithTheSamePlaceholders) {
  for (const CatalogueEntry& entry : Catalogue) {
    EXPECT_FALSE(entry.english.empty()) << entry.name;
    for (const char c : entry.english) {
      EXPECT_TRUE(c >= ' ' && c <= '~') << entry.name;
    }
    EXPECT_EQ(placeholders(entry.english), placeholders(entry.text)) << entry.name;
  }
}

}  // namespace
}  // namespace rezaro
