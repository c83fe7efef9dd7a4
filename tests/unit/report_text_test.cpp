/*
 * Checks by table the escaping used for reports. xmlEscaped turns markup characters into entities
 * and handles bytes XML will not take, and csvField quotes a field only when it must and repairs
 * invalid bytes.
 */
#include "runner/report_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace rezaro {
namespace {

struct TextCase {
  std::string_view text;
  std::string_view expected;
};

TEST(ReportText, XmlEscapesMarkupAndReplacesWhatXmlRefuses) {
  // Tab, CR and LF become numeric character references rather than being dropped. Each byte of a
  // cut-short or surrogate sequence gets its own replacement, as the rows show.
  const TextCase cases[] = {
      {"<a & \"b\">", "&lt;a &amp; &quot;b&quot;&gt;"},
      {"tab\there\r\n", "tab&#9;here&#13;&#10;"},
      {"\x01x\x1f\x7f", "\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC2\x85 \xC2\xA0", "\xEF\xBF\xBD \xC2\xA0"},  // C1 control; NBSP kept
      {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xE3\x83\xA9\xE3\x83", "\xE3\x83\xA9\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},          // a surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const TextCase& test : cases) {
    EXPECT_EQ(xmlEscaped(test.text), test.expected) << test.text;
  }
}

TEST(ReportText, CsvQuotesOnlyFieldsThatNeedItAndKeepsThemUtf8) {
  // The quoted rows contain a quote and a comma, or a line break, and inner quotes are doubled. An
  // empty field stays empty and unquoted.
  const TextCase cases[] = {
      {"alice.asm", "alice.asm"},
      {"o\"neil, 2.asm", "\"o\"\"neil, 2.asm\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"\xFF\xE3\x83\xA9", "\xEF\xBF\xBD\xE3\x83\xA9"},
      {"", ""},
  };
  for (const TextCase& test : cases) {
    EXPECT_EQ(csvField(test.text), test.expected) << test.text;
  }
}

}  // namespace
}  // namespace rezaro
