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

// One source run both ways. imageFile is where the embedding's image, when it yields one, must be
// found in the folder after the program has run.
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
    // equivalent compares by file identity, so a source given as "./prog.asm" or "sub/prog.asm" is
    // still left out.
    if (entry.is_regular_file() && !std::filesystem::equivalent(entry.path(), except)) {
      // generic_string uses forward slashes, so keys such as "sub/prog.zir" match the cases on
      // every platform.
      files[entry.path().lexically_relative(folder).generic_string()] =
          testing::readFile(entry.path());
    }
  }
  return files;
}

// Runs the program in a fresh folder that holds only the source, then assembles the same bytes
// through the embedding, and compares the console, the status, the files written and the source
// afterwards.
void expectSameAsProgram(const EmbedCase& c) {
  SCOPED_TRACE(c.name);
  testing::TempFolder folder;
  const std::filesystem::path sourcePath = folder / c.source;
  // Needed for sources named inside a subfolder, such as "sub/deep/prog.asm".
  std::filesystem::create_directories(sourcePath.parent_path());
  testing::writeFile(sourcePath, c.bytes);
  std::vector<std::string> arguments = {c.source};
  if (c.image) {
    arguments.push_back(*c.image);
  }
  const testing::ProgramRun run = testing::runProgram(arguments, folder.path());

  // The embedding writes no file; its image, if any, is what the folder must now hold at
  // imageFile.
  const embed::Assembly assembly = embed::assemble(c.bytes, c.source, c.image);
  EXPECT_EQ(assembly.console, run.output);
  EXPECT_EQ(assembly.status, run.status);
  std::map<std::string, std::string> expectedFiles;
  if (assembly.image) {
    expectedFiles[c.imageFile] = *assembly.image;
  }
  // The folder must hold exactly the expected image beside the source, so a stray file, a missing
  // one, or an image where the embedding gave none all fail.
  EXPECT_EQ(filesBelow(folder.path(), sourcePath), expectedFiles);
  // The program must leave the source untouched, even when the image name points at it.
  EXPECT_EQ(testing::readFile(sourcePath), c.bytes);
}

TEST(EmbedVsProgram, SameBytesOnTheExamples) {
  const std::filesystem::path examples = REZARO_EXAMPLES_FOLDER;
  int count = 0;
  // Every .asm example is run, with the image expected under the source's stem plus ".zir".
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() == ".asm") {
      const std::string name = entry.path().filename().string();
      expectSameAsProgram({name, name, testing::readFile(entry.path()), std::nullopt,
                           entry.path().stem().string() + ".zir"});
      ++count;
    }
  }
  // At least two examples must have been found, so an empty or wrong folder cannot pass.
  EXPECT_GE(count, 2);
}

// A few statements shared by the cases that vary the names rather than the content.
const std::string SomeStatements = "MOVA0001\nOUTB\nADDB0001\nJMP0001\n";

TEST(EmbedVsProgram, SameBytesOnTrickySources) {
  // The case names state the edge each one covers: reported errors and warnings, the seventeenth
  // statement, directives, CR and Ctrl-Z, Shift_JIS bytes, empty input, and how the image name is
  // derived, placed or refused.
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
      {"help switch as the source name", "-?", SomeStatements, std::nullopt, ""},
      {"empty image name", "prog.asm", SomeStatements, "", ""},
      {"image in a folder above the source's", "sub/deep/prog.asm", SomeStatements, "sub/out.zir",
       "sub/out.zir"},
      {"image name back out of the source's folder", "sub/prog.asm", SomeStatements,
       "sub/../out.zir", "out.zir"},
  };
  for (const EmbedCase& c : cases) {
    expectSameAsProgram(c);
  }
}

// A class judged through the embedding API gives the bytes and the status of
// rezaro-run --check on the same files in the same order, in every report
// format and both languages; a file it could not read counts as not opened.
TEST(EmbedVsProgram, SameReportsForAClass) {
  testing::TempFolder folder;
  std::vector<embed::ClassFile> files;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(REZARO_CLASS_FOLDER)) {
    const std::string name = entry.path().filename().string();
    // Every class file, the checks included, is copied to the folder so the program finds it by
    // name; only the sources go into the embedding's list.
    folder.write(name, testing::readFile(entry.path()));
    if (name != "class.checks") {
      files.push_back({name, testing::readFile(entry.path())});
    }
  }
  // A name that starts with '-' is given behind "--", so the program takes it as a file rather
  // than a switch.
  files.push_back({"-dash.asm", "; check \"lamp\": after 1 out=0001\nMOVB0001\nOUTB\n"});
  folder.write("-dash.asm", *files.back().bytes);
  // Absent from the folder and given no bytes for the embedding, so both sides must report it as
  // not opened.
  files.push_back({"missing.asm", std::nullopt});
  const embed::ClassFile checks{"class.checks", testing::readFile(folder / "class.checks")};
  struct Format {
    embed::ReportFormat format;
    const char* word;
  };
  const Format formats[] = {{embed::ReportFormat::Json, "json"},
                            {embed::ReportFormat::Csv, "csv"},
                            {embed::ReportFormat::Junit, "junit"}};
  for (const Format& format : formats) {
    for (const bool japanese : {false, true}) {
      SCOPED_TRACE(std::string(format.word) + (japanese ? " ja" : " en"));
      std::vector<std::string> words = {"--check",  "--report",     format.word,
                                        "--checks", "class.checks", "--"};
      for (const embed::ClassFile& file : files) {
        words.push_back(file.name);
      }
      // The program's language follows LANG, which is matched to the language given to the
      // embedding.
      const testing::ProgramRun run = testing::runProgram(
          words, folder.path(),
          testing::rezaroRunOptions({japanese ? "LANG=ja_JP.UTF-8" : "LANG=C.UTF-8"}));
      const embed::ClassReport report =
          embed::checkClass(files, checks, format.format,
                            japanese ? embed::Language::Japanese : embed::Language::English);
      EXPECT_EQ(report.report, run.output);
      EXPECT_EQ(report.status, run.status);
      // The "not-opened" word is checked only in the JSON and CSV reports, where it confirms that
      // missing.asm reached the report.
      if (format.format != embed::ReportFormat::Junit) {
        EXPECT_NE(report.report.find("not-opened"), std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace rezaro
