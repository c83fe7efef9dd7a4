/*
 * Compares formatLine with std::snprintf for each combination of format, number and text. The
 * formats are hand-written ones plus the byte and readable forms of four catalogue messages. The
 * numbers include 0, negatives and both int limits. One text is 200 characters, longer than the
 * 128-byte line. printfLine works out which arguments a format takes and produces the expected
 * line and length.
 */
#include "diagnostics/line_format.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "diagnostics/messages.h"

namespace rezaro {
namespace {

// printf is the judge: the listing's numbers were printed with it before.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
std::string printfLine(const std::string& format, int number, const char* text, int& length) {
  std::array<char, 128> line{};
  // If "%s" comes before the first d or x after the first '%', the format takes only the text;
  // otherwise it takes the number first and then the text. Formats with "%3s", where find("%s")
  // fails, also take the second branch.
  if (format.find("%s") < format.find_first_of("dx", format.find('%'))) {
    // snprintf stops at 127 characters plus the terminator but returns the length the full line
    // would have had. With the 200-character text, the expected length is therefore larger than
    // the buffer, and formatLine must report it the same way.
    length = std::snprintf(line.data(), line.size(), format.c_str(), text);
  } else {
    length = std::snprintf(line.data(), line.size(), format.c_str(), number, text);
  }
  return line.data();
}

TEST(LineFormat, FillsEveryNumberFormatAsPrintfDoes) {
  const std::string longText(200, 'x');
  std::vector<std::string> formats = {"%2d|%%", "%02x!", "%5d<%3s>", "%02d", "%x"};
  for (const ConsoleText& text :
       {messages::slotPrefix, messages::codeEntry, messages::errorTotal, messages::warningTotal}) {
    formats.emplace_back(text.bytes);
    formats.emplace_back(text.readable);
  }
  for (const std::string& format : formats) {
    for (const int number : {0, 7, 15, 16, 255, 1000, -1, -42, INT_MAX, INT_MIN}) {
      for (const char* text : {"", "NOP", "ADD A, 0001", longText.c_str()}) {
        int expectedLength = 0;
        const std::string expected = printfLine(format, number, text, expectedLength);
        std::array<char, 128> line{};
        // Both the truncated text and the untruncated length must match printf for every
        // combination.
        const std::size_t length = formatLine(line, format, number, text);
        EXPECT_EQ(length, static_cast<std::size_t>(expectedLength)) << format << " " << number;
        EXPECT_EQ(std::string(line.data()), expected) << format << " " << number << " " << text;
      }
    }
  }
}

}  // namespace
}  // namespace rezaro
