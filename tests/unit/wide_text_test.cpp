/*
 * Checks the UTF-16 and UTF-8 conversion used for names and console text. utf8FromUtf16 encodes
 * whole strings, unpaired surrogates included, and Utf16Decoder rebuilds UTF-16 from bytes fed one
 * at a time. The decoder keeps an unfinished character between calls and reports through
 * atBoundary whether it holds one.
 */
#include "platform/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace rezaro {
namespace {

std::u16string decodeByteByByte(std::string_view utf8, Utf16Decoder& decoder) {
  std::u16string wide;
  for (const char byte : utf8) {
    char16_t units[2];
    // take writes zero, one or two units into `units` and returns how many, so one call can append
    // a whole surrogate pair.
    wide.append(units, decoder.take(static_cast<unsigned char>(byte), units));
  }
  return wide;
}

struct WideNameCase {
  const char* what;
  std::u16string wide;
  std::string utf8;
};

// Every name Windows can give must come back as the same UTF-16 to open it.
TEST(WideText, NamesGoToUtf8AndBackUnchanged) {
  const WideNameCase cases[] = {
      {"ASCII", u"prog.ASM", "prog.ASM"},
      {"Japanese", u"あ.asm", "\xE3\x81\x82.asm"},
      {"Korean", u"한.asm", "\xED\x95\x9C.asm"},
      {"beyond the BMP", u"\U0001F600.asm", "\xF0\x9F\x98\x80.asm"},
      {"unpaired high surrogate", u"\xD83D.asm", "\xED\xA0\xBD.asm"},
      {"unpaired low surrogate at the end", u"a\xDE00", "a\xED\xB8\x80"},
  };
  for (const WideNameCase& c : cases) {
    EXPECT_EQ(utf8FromUtf16(c.wide), c.utf8) << c.what;
    Utf16Decoder decoder;
    EXPECT_EQ(decodeByteByByte(c.utf8, decoder), c.wide) << c.what;
    // Once all of a well-formed name has been fed in, no partial character may be left in the
    // decoder.
    EXPECT_TRUE(decoder.atBoundary()) << c.what;
  }
}

// A console write can end inside a character; the next one completes it.
TEST(WideText, DecoderCarriesACharacterAcrossWritesAndReplacesBadBytes) {
  Utf16Decoder decoder;
  EXPECT_EQ(decodeByteByByte("\xE3\x81", decoder), u"");
  EXPECT_FALSE(decoder.atBoundary());
  EXPECT_EQ(decodeByteByByte("\x82\xF0\x9F", decoder), u"あ");
  EXPECT_EQ(decodeByteByByte("\x98\x80", decoder), u"\U0001F600");
  // A stray continuation byte, a lead byte cut off by 'a' or 'b', and a lone C0 each give one
  // U+FFFD, and the ASCII letters after them are kept.
  EXPECT_EQ(decodeByteByByte("\x82"
                             "a\xE3"
                             "b\xC0",
                             decoder),
            u"\uFFFDa\uFFFDb\uFFFD");
  // This sequence would decode past U+10FFFF, so it yields a single U+FFFD rather than a surrogate
  // pair.
  EXPECT_EQ(decodeByteByByte("\xF4\x90\x80\x80", decoder), u"\uFFFD");
}

}  // namespace
}  // namespace rezaro
