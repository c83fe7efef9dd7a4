// The embedding API must behave exactly as the program run in a folder that
// holds only the source: the same console bytes, status and image file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "embed/rezaro.h"
#include "support/expected_texts.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

struct EmbedCase {
  std::string name;
  std::string source;                // the source file's name, as given
  std::string bytes;                 // its content
  std::optional<std::string> image;  // the image name argument, if any
  std::string imageFile;             // where the image lands, relative to the folder
};

// Every file below `folder` but `except`, by its relative name.
std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder,
                                              const std::filesystem::path& except) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && !std::filesystem::equivalent(entry.path(), except)) {
      files[entry.path().lexically_relative(folder).generic_string()] =
          testing::readFile(entry.path());
    }
  }
  return files;
}

void expectSameAsProgram(const EmbedCase& c) {
  SCOPED_TRACE(c.name);
  testing::TempFolder folder;
  const std::filesystem::path sourcePath = folder / c.source;
  std::filesystem::create_directories(sourcePath.parent_path());
  testing::writeFile(sourcePath, c.bytes);
  std::vector<std::string> arguments = {c.source};
  if (c.image) {
    arguments.push_back(*c.image);
  }
  const testing::ProgramRun run = testing::runProgram(arguments, folder.path());

  const embed::Assembly assembly = embed::assemble(c.bytes, c.source, c.image);
  EXPECT_EQ(assembly.console, run.output);
  EXPECT_EQ(assembly.status, run.status);
  std::map<std::string, std::string> expectedFiles;
  if (assembly.image) {
    expectedFiles[c.imageFile] = *assembly.image;
  }
  EXPECT_EQ(filesBelow(folder.path(), sourcePath), expectedFiles);
  EXPECT_EQ(testing::readFile(sourcePath), c.bytes);
}

TEST(EmbedVsProgram, SameBytesOnTheExamples) {
  const std::filesystem::path examples = REZARO_EXAMPLES_FOLDER;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() == ".asm") {
      const std::string name = entry.path().filename().string();
      expectSameAsProgram({name, name, testing::readFile(entry.path()), std::nullopt,
                           entry.path().stem().string() + ".zir"});
      ++count;
    }
  }
  EXPECT_GE(count, 2);
}

const std::string SomeStatements = "MOVA0001\nOUTB\nADDB0001\nJMP0001\n";

TEST(EmbedVsProgram, SameBytesOnTrickySources) {
  const EmbedCase cases[] = {
      {"errors", "prog.asm", "XYZ\nJMP\nMOVA0021\nNOP0000\n\x82\xA0\nABCDEFGHIJ\n", std::nullopt,
       "prog.zir"},
      {"warnings", "prog.asm", "JNCB\nMOVAB0011\nJMPB0101\nINA\n", std::nullopt, "prog.zir"},
      {"seventeenth statement", "prog.asm", testing::repeated("INA\n", 17), std::nullopt,
       "prog.zir"},
      {"seventeenth statement rejected", "prog.asm",
       testing::repeated("INB ; x\n", 16) + "\n\nABCDEFGHIJK\n", std::nullopt, "prog.zir"},
      {"directive", "prog.asm", "; @clock=10 beep=0\n" + SomeStatements, std::nullopt, "prog.zir"},
      {"directive behind a statement", "prog.asm", "INA ; @CLOCK=1\nOUTB\n", std::nullopt,
       "prog.zir"},
      {"CR and Ctrl-Z", "prog.asm",
       "\r\rMO\rVA 0001\r\n\rOUTB\r\r\nINA\x1A"
       "INB\nOUTB\n",
       std::nullopt, "prog.zir"},
      {"double-byte comment and statement", "prog.asm",
       "INA ;\x82\xA0\x82\xA2\x81\x40@CLOCK=1\n\x93\xFA\x96\x7B\nOUTB\n", std::nullopt, "prog.zir"},
      {"empty", "prog.asm", "", std::nullopt, "prog.zir"},
      {"no line feed at the end", "prog.asm", "INA\n  outb", std::nullopt, "prog.zir"},
      {"derived name keeps its case", "Prog.Asm", SomeStatements, std::nullopt, "Prog.zir"},
      {"given image name", "prog.asm", SomeStatements, "out.bin", "out.bin"},
      {"name without .ASM and no image name", "prog.txt", SomeStatements, std::nullopt, ""},
      {"name without .ASM and an image name", "prog.txt", SomeStatements, "prog.zir", "prog.zir"},
      {"name shorter than an extension", "a", SomeStatements, std::nullopt, ""},
      {"errors leave no image", "prog.txt", "XYZ\n", "prog.zir", "prog.zir"},
      {"image name is the source", "prog.asm", SomeStatements, "./prog.asm", ""},
      {"image in a missing folder", "prog.asm", SomeStatements, "none/out.zir", ""},
      {"source in a subfolder", "sub/prog.asm", SomeStatements, std::nullopt, "sub/prog.zir"},
      {"source behind ./", "./prog.asm", SomeStatements, std::nullopt, "prog.zir"},
  };
  for (const EmbedCase& c : cases) {
    expectSameAsProgram(c);
  }
}

}  // namespace
}  // namespace rezaro
