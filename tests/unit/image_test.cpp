#include <gtest/gtest.h>

#include <string>

#include "image/completion.h"
#include "image/image_text.h"
#include "platform/system_host.h"
#include "source/directive_line.h"
#include "support/captured_console.h"
#include "support/crlf.h"
#include "support/shift_jis.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

std::string bitLines(int code) {
  ImageText image;
  appendCodeBits(image, code);
  return std::string(image.view());
}

TEST(AppendCodeBits, WritesEightLinesLeastSignificantBitFirst) {
  EXPECT_EQ(bitLines(0x31), "1\n0\n0\n0\n1\n1\n0\n0\n");
  EXPECT_EQ(bitLines(0x80), "0\n0\n0\n0\n0\n0\n0\n1\n");
  EXPECT_EQ(bitLines(0xFF), "1\n1\n1\n1\n1\n1\n1\n1\n");
  EXPECT_EQ(bitLines(0), "0\n0\n0\n0\n0\n0\n0\n0\n");
}

// The buffer holds a whole image and no more; more would be a fault that must
// not reach the file as a cut image.
TEST(ImageText, HoldsTheWholeImageAndStopsTheProcessBeyondIt) {
  ImageText image;
  image.append(std::string(281, '0'));
  EXPECT_EQ(image.view(), std::string(281, '0'));
  EXPECT_DEATH(image.append("\n"), "");
}

// The image of sixteen code bytes, as the pass leaves it.
ImageText passImage(int firstCode) {
  ImageText image;
  appendCodeBits(image, firstCode);
  for (int slot = 1; slot < 16; ++slot) {
    appendCodeBits(image, 0);
  }
  return image;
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
    ImageText image = passImage(0x31);
    const std::string output = (folder / "prog.zir").string();
    EXPECT_EQ(completeAssembly(output.c_str(), host, captured.diagnostics, c.settings, image), 0);
    EXPECT_EQ(captured.output.bytes(), testing::consoleBytes("\nアセンブル成功\n"));
    const std::string file = folder.read("prog.zir");
    EXPECT_EQ(file.size(), 413U);
    EXPECT_EQ(file, testing::withCrLf(std::string(passImage(0x31).view()) + c.tail));
    EXPECT_EQ(image.length, 281U);
  }
}

struct SummaryCase {
  DiagnosticCounts counts;
  std::string summary;
  bool written;
};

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
    ImageText image = passImage(0);
    const std::string output = (folder / "prog.zir").string();
    EXPECT_EQ(completeAssembly(output.c_str(), host, captured.diagnostics, {}, image), 0);
    EXPECT_EQ(captured.output.bytes(), testing::consoleBytes(c.summary));
    EXPECT_EQ(folder.read("prog.zir").size(), c.written ? 413U : 16U) << c.summary;
    EXPECT_EQ(image.length, c.written ? 281U : 256U);
  }
}

TEST(CompleteAssembly, ReportsAnImageFileThatCannotBeCreatedOrWritten) {
  testing::TempFolder folder;
  const std::string missingFolder = (folder / "missing" / "prog.zir").string();
  const struct {
    std::string output;
    std::string message;
  } cases[] = {
      {missingFolder,
       "エラー：出力先ファイル " + missingFolder + " を作成またはオープンできませんでした．\n\n"},
      {folder.path().string(), "エラー：出力先ファイル " + folder.path().string() +
                                   " を作成またはオープンできませんでした．\n\n"},
      {"/dev/full", "エラー：出力先ファイル /dev/full に書き込めませんでした．\n\n"},
  };
  for (const auto& c : cases) {
    testing::CapturedDiagnostics captured;
    SystemHost host;
    captured.diagnostics.counts.warningCount = 2;
    ImageText image = passImage(0);
    EXPECT_EQ(completeAssembly(c.output.c_str(), host, captured.diagnostics, {}, image), 1);
    // Neither the success text nor the warning count follows.
    EXPECT_EQ(captured.output.bytes(), testing::consoleBytes("\n" + c.message));
  }
}

}  // namespace
}  // namespace rezaro
