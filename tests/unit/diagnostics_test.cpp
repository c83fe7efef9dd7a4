#include "diagnostics/diagnostics.h"

#include <gtest/gtest.h>

#include "diagnostics/messages.h"
#include "support/captured_console.h"
#include "support/shift_jis.h"

namespace rezaro {
namespace {

// An error leaves its line open; a warning ends it and indents what follows
// under the text behind the ten-column listing prefix.
TEST(Diagnostics, ReportsWhereTheListingStandsAndCounts) {
  testing::CapturedDiagnostics captured;
  reportWarning(captured.diagnostics, messages::nonRegularImmediate);
  reportError(captured.diagnostics, messages::immediateNotFourBinaryDigits);
  reportError(captured.diagnostics, messages::extraStatement);
  EXPECT_EQ(captured.output.bytes(),
            testing::consoleBytes("警告：非正規命令（非正規の即値アドレス）\n"
                                  "          エラー：即値アドレス部が２進数４桁でない  "
                                  "エラー：16行目が存在  "));
  EXPECT_EQ(captured.diagnostics.counts.errorCount, 2);
  EXPECT_EQ(captured.diagnostics.counts.warningCount, 1);
}

}  // namespace
}  // namespace rezaro
