#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/captured_console.h"
#include "support/console_texts.h"
#include "support/shift_jis.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

struct DeriveCase {
  std::string name;
  std::string derived;  // empty: the derivation fails
};

const DeriveCase DeriveCases[] = {
    {"prog.asm", "prog.zir"},
    {"Prog.Asm", "Prog.zir"},
    {"PROG.ASM", "PROG.zir"},
    {"work\\T1.ASM", "work\\T1.zir"},
    {"dir.asm/Prog.aSm", "dir.asm/Prog.zir"},
    {".asm", ".zir"},
    {"prog.txt", ""},
    {"prog.asm.bak", ""},
    {"asm", ""},
    {"", ""},
    {"progasm", ""},
};

TEST(DeriveOutputName, ReplacesAnAsmExtensionInPlace) {
  for (const DeriveCase& c : DeriveCases) {
    testing::CapturedConsole output;
    std::string name = c.name;
    const int result = deriveOutputName(name.data(), output.console);
    if (c.derived.empty()) {
      EXPECT_EQ(result, 1) << c.name;
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(output.bytes(),
                testing::consoleBytes("\nエラー：出力先ファイル名を自動設定できませんでした.\n\n"));
    } else {
      EXPECT_EQ(result, 0) << c.name;
      EXPECT_EQ(name, c.derived);
      EXPECT_EQ(output.bytes(), "");
    }
  }
}

// Runs the assembler in this process on a command line (program name first).
int run(std::vector<std::string> arguments, testing::CapturedConsole& output) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  return runAssembler(static_cast<int>(arguments.size()), argv.data(), output.console);
}

TEST(RunAssembler, AnswersAWrongCommandLineWithTheUsageText) {
  const std::vector<std::vector<std::string>> commandLines = {
      {"rezaro"},
      {"rezaro", "/?"},
      {"rezaro", "-?"},
      {"rezaro", "-?", "out.zir"},
      {"rezaro", "a.asm", "b.zir", "c"},
  };
  for (const auto& commandLine : commandLines) {
    testing::CapturedConsole output;
    EXPECT_EQ(run(commandLine, output), UsageExitStatus);
    EXPECT_EQ(output.bytes(), testing::consoleBytes(testing::Banner + testing::Usage));
  }
}

TEST(RunAssembler, StartsEveryRunFromTheInitialState) {
  testing::TempFolder folder;
  folder.write("first.asm", ";@CLOCK=1 BEEP=0\nJNCB\nXYZ\n");
  folder.write("second.asm", "MOVA0001\n");
  testing::CapturedConsole first;
  EXPECT_EQ(run({"rezaro", (folder / "first.asm").string()}, first), 1);
  testing::CapturedConsole second;
  EXPECT_EQ(run({"rezaro", (folder / "second.asm").string()}, second), 0);
  const std::string image = folder.read("second.zir");
  EXPECT_EQ(image.size(), 413U);
  EXPECT_EQ(image.substr(413 - 29), "#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n1\r\n");
  EXPECT_FALSE(folder.exists("first.zir"));
  EXPECT_EQ(second.bytes().find(testing::toShiftJis("警告")), std::string::npos);
}

}  // namespace
}  // namespace rezaro
