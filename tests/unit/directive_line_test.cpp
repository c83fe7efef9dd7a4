/*
 * Tests readDirective, which reads clock and beep settings from a ';'-comment directive on the
 * first line of a SourceStream into DirectiveSettings. Each table row pairs a source with the
 * settings expected afterwards. Rows that set nothing show the defaults, ClockSelection::None and
 * beep on. The second test checks where the stream stands once the directive has been read.
 */
#include "source/directive_line.h"

#include <gtest/gtest.h>

#include <string>

#include "source/source_stream.h"
#include "support/memory_source.h"

namespace rezaro {
namespace {

// Short aliases keep each table row on one line.
constexpr ClockSelection None = ClockSelection::None;
constexpr ClockSelection Clock10 = ClockSelection::Clock10;
constexpr ClockSelection Clock1 = ClockSelection::Clock1;

struct DirectiveCase {
  std::string source;
  ClockSelection clockSelection;
  bool beepEnabled;
};

// The rows show the reading is by position and prefix. CLOCK=100 gives Clock10 and CLOCK=11 gives
// Clock1. A space after CLOCK=10 leaves BEEP=0 unread, while CLOCK=1 takes BEEP=0 after one space.
// "CLOCK =1" and a CLOCK placed on the next line select nothing.
const DirectiveCase DirectiveCases[] = {
    {";@CLOCK=1\n", Clock1, true},
    {";@CLOCK=10\n", Clock10, true},
    {";@clock=10\n", Clock10, true},
    {";@CLOCK=10BEEP=0\n", Clock10, false},
    {";@CLOCK=1 BEEP=0\n", Clock1, false},
    {";@CLOCK=10 BEEP=0\n", Clock10, true},  // the fifteenth byte is never read
    {";@BEEP=0 CLOCK=10\n", Clock1, false},
    {";@ CLOCK=1\n", Clock1, true},
    {";@CLOCK=100\n", Clock10, true},
    {";@CLOCK=11\n", Clock1, true},
    {";@CLOCK=0\n", None, true},
    {";@CLOCK=2\n", None, true},
    {";@CLOCK=\n", None, true},
    {";@CLOCK =1\n", None, true},
    {";@CLOCK=CLOCK=1\n", None, true},
    {";@BEEP=1\n", None, true},
    {";@BEEP=00\n", None, false},
    {";@", None, true},
    {";@\nCLOCK=1\n", None, true},
    {"\n;@CLOCK=1\n", None, true},  // only the first line counts
    {"INA\n;@CLOCK=1\n", None, true},
    {"@CLOCK=1 ;\n", None, true},                // an '@' before the ';' opens nothing
    {"INA ; x ; y @CLOCK=10\n", Clock10, true},  // behind a second ';' it does
    {"MOVA0001 ;@BEEP=0\n", None, false},
    {"; \x81\x40"
     "CLOCK=1\n",
     Clock1, true},  // ideographic space: its second byte is '@'
    {std::string(";@BEEP\0=0CLOCK=1\n", 17), None, true},  // a zero byte ends the search
    {";@CL\rOCK=1\r\n", Clock1, true},
    {";@CLOCK=1\x1A"
     "0\n",
     Clock1, true},
    {";@BEEP=0 CLOCK=1\n", Clock1, false},
};

// Each row reads a fresh MemorySource; the source text is streamed into the failure message to
// name the row.
TEST(ReadDirective, SetsClockAndBeepFromTheFirstLine) {
  for (const DirectiveCase& c : DirectiveCases) {
    testing::MemorySource memory(c.source);
    SourceStream& source = memory.stream;
    DirectiveSettings settings;
    readDirective(source, settings);
    EXPECT_EQ(settings.clockSelection, c.clockSelection) << c.source;
    EXPECT_EQ(settings.beepEnabled, c.beepEnabled) << c.source;
  }
}

TEST(ReadDirective, ReadsNoFurtherThanTheDirectiveText) {
  // After a complete CLOCK=10BEEP=0 directive the stream still holds "XYZ" and the following
  // lines.
  testing::MemorySource memory(";@CLOCK=10BEEP=0XYZ\nINA\n");
  SourceStream& source = memory.stream;
  DirectiveSettings settings;
  readDirective(source, settings);
  // The next byte is 'X', so readDirective stops right behind the directive text rather than at
  // the end of the line.
  EXPECT_EQ(source.readByte(), 'X');
}

}  // namespace
}  // namespace rezaro
