#include "assembler/diagnostics.h"

#include <gtest/gtest.h>

#include "support/captured_console.h"
#include "support/shift_jis.h"

namespace rezaro {
namespace {

// Each report is kept with its slot and subject, counted and told to the
// listener, which prints it where the listing stands: an error leaves its
// line open; a warning ends it and indents what follows under the text
// behind the ten-column listing prefix.
TEST(Diagnostics, KeepsCountsAndTellsEachReport) {
  testing::CapturedDiagnostics captured;
  Diagnostics& diagnostics = captured.diagnostics;
  diagnostics.slot = 4;
  reportWarning(diagnostics, MessageId::nonRegularImmediate, {7, 5, 9});
  reportError(diagnostics, MessageId::immediateNotFourBinaryDigits, {7, 5, 9});
  diagnostics.slot = SlotCount;
  reportError(diagnostics, MessageId::extraStatement, {20, 0, 3});
  EXPECT_EQ(captured.output.bytes(),
            testing::consoleBytes("警告：非正規命令（非正規の即値アドレス）\n"
                                  "          エラー：即値アドレス部が２進数４桁でない  "
                                  "エラー：16行目が存在  "));
  EXPECT_EQ(diagnostics.counts.errorCount, 2);
  EXPECT_EQ(diagnostics.counts.warningCount, 1);
  const std::vector<Diagnostic> expected = {
      {MessageId::nonRegularImmediate, Severity::Warning, 4, {7, 5, 9}},
      {MessageId::immediateNotFourBinaryDigits, Severity::Error, 4, {7, 5, 9}},
      {MessageId::extraStatement, Severity::Error, SlotCount, {20, 0, 3}},
  };
  EXPECT_EQ(diagnostics.found, expected);
}

}  // namespace
}  // namespace rezaro
