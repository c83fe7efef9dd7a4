/*
 * Checks formatImage's line layout and completeAssembly, which prints the diagnostic summary and
 * writes the image only when there are no errors. programWith builds an image whose only set code
 * is in slot 0. slotZeroLines takes that slot's 24 bytes from the formatted text. The
 * CompleteAssembly tests run a real SystemHost against a temporary folder, capture the console
 * bytes and compare both the summary and the file. A file that cannot be created and one that
 * cannot be written give different RunFailure values and messages.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/completion.h"
#include "image/image_format.h"
#include "platform/system_host.h"
#include "support/captured_console.h"
#include "support/crlf.h"
#include "support/shift_jis.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

// The image of a program whose slot 0 holds `firstCode` and the rest 0.
ProgramImage programWith(int firstCode, DirectiveSettings settings = {}) {
  ProgramImage program;
  // The cast keeps only the low 8 bits of firstCode.
  program.codes[0] = static_cast<std::uint8_t>(firstCode);
  program.settings = settings;
  return program;
}

// The first eight lines of the image file: slot 0's bits.
std::string slotZeroLines(int code) {
  // Each bit line is a digit plus CRLF, so eight lines take 8 * 3 = 24 bytes.
  return std::string(formatImage(programWith(code)).view().substr(0, 8 * 3));
}

TEST(FormatImage, WritesEachCodeAsEightLinesLeastSignificantBitFirst) {
  // 0x31 is 0011 0001 in binary; read from bit 0 upward, that gives 1,0,0,0,1,1,0,0.
  EXPECT_EQ(slotZeroLines(0x31), testing::withCrLf("1\n0\n0\n0\n1\n1\n0\n0\n"));
  EXPECT_EQ(slotZeroLines(0x80), testing::withCrLf("0\n0\n0\n0\n0\n0\n0\n1\n"));
  EXPECT_EQ(slotZeroLines(0xFF), testing::withCrLf("1\n1\n1\n1\n1\n1\n1\n1\n"));
  EXPECT_EQ(slotZeroLines(0), testing::withCrLf("0\n0\n0\n0\n0\n0\n0\n0\n"));
  ProgramImage program;
  program.codes[15] = 0x01;
  EXPECT_EQ(formatImage(program).view().substr(15 * 8 * 3, 6), "1\r\n0\r\n") << "slot 15";
}

struct SettingsCase {
  DirectiveSettings settings;
  std::string tail;  // lines 129 to 132
};

const SettingsCase SettingsCases[] = {
    {{ClockSelection::None, true}, "#FALSE#\n#FALSE#\n#TRUE#\n1\n"},
    {{ClockSelection::Clock10, true}, "#FALSE#\n#TRUE#\n#FALSE#\n1\n"},
    {{ClockSelection::Clock1, false}, "#TRUE#\n#FALSE#\n#FALSE#\n0\n"},
};

TEST(CompleteAssembly, WritesThe413ByteImageWithClockAndBeepLines) {
  for (const SettingsCase& c : SettingsCases) {
    testing::TempFolder folder;
    testing::CapturedDiagnostics captured;
    SystemHost host;
    const std::string output = (folder / "prog.zir").string();
    EXPECT_EQ(completeAssembly(output.c_str(), host, captured.output.console,
                               captured.diagnostics.counts, programWith(0x31, c.settings)),
              RunFailure::None);
    EXPECT_EQ(captured.output.bytes(), testing::consoleBytes("\nアセンブル成功\n"));
    const std::string file = folder.read("prog.zir");
    // 128 bit lines of 3 bytes, two "#FALSE#" lines of 9, one "#TRUE#" line of 8 and a beep line
    // of 3 give 384 + 18 + 8 + 3 = 413.
    EXPECT_EQ(file.size(), 413U);
    std::string bitLines = "1\n0\n0\n0\n1\n1\n0\n0\n";
    for (int line = 8; line < 128; ++line) {
      bitLines += "0\n";
    }
    EXPECT_EQ(file, testing::withCrLf(bitLines + c.tail));
  }
}

struct SummaryCase {
  DiagnosticCounts counts;
  std::string summary;
  bool written;
};

// Warnings are added in parentheses after the success text, while any error replaces that text
// with the error count.
const SummaryCase SummaryCases[] = {
    {{0, 0}, "\nアセンブル成功\n", true},
    {{0, 1}, "\nアセンブル成功（1個の警告）\n", true},
    {{0, 16}, "\nアセンブル成功（16個の警告）\n", true},
    {{1, 0}, "\n1個のエラー\n", false},
    {{17, 3}, "\n17個のエラー（3個の警告）\n", false},
};

TEST(CompleteAssembly, PrintsTheSummaryAndWritesOnlyWithoutErrors) {
  for (const SummaryCase& c : SummaryCases) {
    testing::TempFolder folder;
    folder.write("prog.zir", "previous content");
    testing::CapturedDiagnostics captured;
    SystemHost host;
    captured.diagnostics.counts = c.counts;
    const std::string output = (folder / "prog.zir").string();
    EXPECT_EQ(completeAssembly(output.c_str(), host, captured.output.console,
                               captured.diagnostics.counts, programWith(0)),
              RunFailure::None);
    EXPECT_EQ(captured.output.bytes(), testing::consoleBytes(c.summary));
    // The old file is 16 bytes ("previous content"), so a run with errors leaves it exactly as it
    // was.
    EXPECT_EQ(folder.read("prog.zir").size(), c.written ? 413U : 16U) << c.summary;
  }
}

TEST(CompleteAssembly, ReportsAnImageFileThatCannotBeCreatedOrWritten) {
  testing::TempFolder folder;
  const std::string missingFolder = (folder / "missing" / "prog.zir").string();
  const struct {
    std::string output;
    std::string message;
    RunFailure failure;
  } cases[] = {
      {missingFolder,
       "エラー：出力先ファイル " + missingFolder + " を作成またはオープンできませんでした．\n\n",
       RunFailure::ImageNotCreated},
      {folder.path().string(),
       "エラー：出力先ファイル " + folder.path().string() +
           " を作成またはオープンできませんでした．\n\n",
       RunFailure::ImageNotCreated},
      {"/dev/full", "エラー：出力先ファイル /dev/full に書き込めませんでした．\n\n",
       RunFailure::ImageNotWritten},
  };
  for (const auto& c : cases) {
    testing::CapturedDiagnostics captured;
    SystemHost host;
    captured.diagnostics.counts.warningCount = 2;
    EXPECT_EQ(completeAssembly(c.output.c_str(), host, captured.output.console,
                               captured.diagnostics.counts, programWith(0)),
              c.failure);
    // Neither the success text nor the warning count follows.
    EXPECT_EQ(captured.output.bytes(), testing::consoleBytes("\n" + c.message));
  }
}

}  // namespace
}  // namespace rezaro
