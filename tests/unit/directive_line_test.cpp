#include "source/directive_line.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/source_stream.h"
#include "support/memory_source.h"

namespace rezaro {
namespace {

struct DirectiveCase {
  std::string source;
  int clockSelection;
  int beepEnabled;
};

const DirectiveCase DirectiveCases[] = {
    {";@CLOCK=1\n", 2, 1},
    {";@CLOCK=10\n", 1, 1},
    {";@clock=10\n", 1, 1},
    {";@CLOCK=10BEEP=0\n", 1, 0},
    {";@CLOCK=1 BEEP=0\n", 2, 0},
    {";@CLOCK=10 BEEP=0\n", 1, 1},  // the fifteenth byte is never read
    {";@BEEP=0 CLOCK=10\n", 2, 0},
    {";@ CLOCK=1\n", 2, 1},
    {";@CLOCK=100\n", 1, 1},
    {";@CLOCK=11\n", 2, 1},
    {";@CLOCK=0\n", 0, 1},
    {";@CLOCK=2\n", 0, 1},
    {";@CLOCK=\n", 0, 1},
    {";@CLOCK =1\n", 0, 1},
    {";@CLOCK=CLOCK=1\n", 0, 1},
    {";@BEEP=1\n", 0, 1},
    {";@BEEP=00\n", 0, 0},
    {";@", 0, 1},
    {";@\nCLOCK=1\n", 0, 1},
    {"\n;@CLOCK=1\n", 0, 1},  // only the first line counts
    {"INA\n;@CLOCK=1\n", 0, 1},
    {"@CLOCK=1 ;\n", 0, 1},             // an '@' before the ';' opens nothing
    {"INA ; x ; y @CLOCK=10\n", 1, 1},  // behind a second ';' it does
    {"MOVA0001 ;@BEEP=0\n", 0, 0},
    {"; \x81\x40"
     "CLOCK=1\n",
     2, 1},                                          // ideographic space: its second byte is '@'
    {std::string(";@BEEP\0=0CLOCK=1\n", 17), 0, 1},  // a zero byte ends the search
    {";@CL\rOCK=1\r\n", 2, 1},
    {";@CLOCK=1\x1A"
     "0\n",
     2, 1},
    {";@BEEP=0 CLOCK=1\n", 2, 0},
};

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
  testing::MemorySource memory(";@CLOCK=10BEEP=0XYZ\nINA\n");
  SourceStream& source = memory.stream;
  DirectiveSettings settings;
  readDirective(source, settings);
  EXPECT_EQ(source.readByte(), 'X');
}

}  // namespace
}  // namespace rezaro
