/*
 * Tests the assembler's command-line driver. They check that deriveOutputName turns an .asm name
 * into a .zir name or refuses with a Japanese error, and that runAssembler answers a wrong
 * argument list with the banner and usage text. They also check that two runs in a row on one
 * MemoryHost do not share settings or counts. Each case compares the exact console bytes and the
 * set of files the host holds afterwards.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_host.h"
#include "support/captured_console.h"
#include "support/console_texts.h"
#include "support/shift_jis.h"

namespace rezaro {
namespace {

// An empty derived value marks a name whose derivation must fail and leave the name untouched.
struct DeriveCase {
  std::string name;
  std::string derived;  // empty: the derivation fails
};

// Only a final extension spelled asm in any case is replaced, always by lowercase "zir". Folder
// parts, including "dir.asm/", keep their spelling, and ".asm" alone becomes ".zir".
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

TEST(DeriveOutputName, ReplacesAnAsmExtension) {
  for (const DeriveCase& c : DeriveCases) {
    testing::CapturedConsole output;
    std::string name = c.name;
    // name is both input and output: on success it is rewritten in place, and on failure the
    // Japanese error goes to the console.
    const bool derived = deriveOutputName(name, output.console);
    if (c.derived.empty()) {
      EXPECT_FALSE(derived) << c.name;
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(output.bytes(),
                testing::consoleBytes("\nエラー：出力先ファイル名を自動設定できませんでした.\n\n"));
    } else {
      EXPECT_TRUE(derived) << c.name;
      EXPECT_EQ(name, c.derived);
      EXPECT_EQ(output.bytes(), "");
    }
  }
}

TEST(RunAssembler, AnswersAWrongCommandLineWithTheUsageText) {
  // These cover no source, the two help switches, a help switch followed by a name, and three
  // arguments. Each must give UsageExitStatus and leave the host holding only a.asm.
  const std::vector<std::vector<std::string>> commandLines = {
      {"rezaro"},
      {"rezaro", "/?"},
      {"rezaro", "-?"},
      {"rezaro", "-?", "out.zir"},
      {"rezaro", "a.asm", "b.zir", "c"},
  };
  for (const auto& commandLine : commandLines) {
    MemoryHost host;
    host.files["a.asm"] = "INA\n";
    EXPECT_EQ(runAssembler(commandLine, host).status, UsageExitStatus);
    EXPECT_EQ(host.consoleBytes, testing::consoleBytes(testing::Banner + testing::Usage));
    EXPECT_EQ(host.files.size(), 1U);
  }
}

TEST(RunAssembler, StartsEveryRunFromTheInitialState) {
  MemoryHost host;
  // first.asm fails on XYZ (status 1) and writes no first.zir, while its directive sets CLOCK=1
  // BEEP=0.
  host.files["first.asm"] = ";@CLOCK=1 BEEP=0\nJNCB\nXYZ\n";
  host.files["second.asm"] = "MOVA0001\n";
  EXPECT_EQ(runAssembler({"rezaro", "first.asm"}, host).status, 1);
  host.consoleBytes.clear();
  // The second run must not inherit the first run's directive settings or its error count.
  EXPECT_EQ(runAssembler({"rezaro", "second.asm"}, host).status, 0);
  const std::string image = host.files["second.zir"];
  EXPECT_EQ(image.size(), 413U);
  // The last 29 bytes are two "#FALSE#\r\n" lines (9 bytes each), "#TRUE#\r\n" (8) and "1\r\n"
  // (3).
  EXPECT_EQ(image.substr(413 - 29), "#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n1\r\n");
  EXPECT_EQ(host.files.count("first.zir"), 0U);
  // No warning text appears, so nothing from the first run's state is reported against MOVA0001.
  EXPECT_EQ(host.consoleBytes.find(testing::toShiftJis("警告")), std::string::npos);
}

}  // namespace
}  // namespace rezaro
