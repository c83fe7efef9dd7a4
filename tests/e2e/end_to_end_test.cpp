// Runs the built rezaro program as a user would, in a fresh folder, and checks
// the exact bytes of standard output, the exit status and every file left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_run.h"
#include "support/console_texts.h"
#include "support/expected_texts.h"
#include "support/shift_jis.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

using testing::AllZero;
using testing::Banner;
using testing::consoleBytes;
using testing::DefaultTail;
using testing::imageFile;
using testing::nopEntries;
using testing::nopListing;
using testing::runProgram;
using testing::TempFolder;
using testing::Usage;

// Sixteen valid statements and their code bytes' bits, worked out by hand.
const std::string SixteenStatements =
    "MOVA0001\nMOVAB\nINA\nMOVBA\nADDB0101\nINB\nMOVB1111\nOUTB\n"
    "OUT1000\nJNC0110\nJMP0000\nADDA0011\nNOP\nOUT0001\nADDA1111\nJMP1100\n";
const std::vector<std::string> SixteenStatementBits = {
    "10001100", "00001000", "00000100", "00000010", "10101010", "00000110", "11111110", "00001001",
    "00011101", "01100111", "00001111", "11000000", "00000000", "10001101", "11110000", "00111111"};

TEST(EndToEnd, TypicalRunListsSixteenStatementsAndWritesTheImage) {
  TempFolder folder;
  folder.write("prog.asm", SixteenStatements);
  const auto run = runProgram({"prog.asm"}, folder.path());
  EXPECT_EQ(run.output, consoleBytes(Banner + "アセンブル中 prog.asm\n"
                                              " 0行目... 31（MOVA0001）\n"
                                              " 1行目... 10（MOVAB）\n"
                                              " 2行目... 20（INA）\n"
                                              " 3行目... 40（MOVBA）\n"
                                              " 4行目... 55（ADDB0101）\n"
                                              " 5行目... 60（INB）\n"
                                              " 6行目... 7f（MOVB1111）\n"
                                              " 7行目... 90（OUTB）\n"
                                              " 8行目... b8（OUT1000）\n"
                                              " 9行目... e6（JNC0110）\n"
                                              "10行目... f0（JMP0000）\n"
                                              "11行目... 03（ADDA0011）\n"
                                              "12行目... 00（NOP）\n"
                                              "13行目... b1（OUT0001）\n"
                                              "14行目... 0f（ADDA1111）\n"
                                              "15行目... fc（JMP1100）\n"
                                              "アセンブル成功\n"));
  EXPECT_EQ(run.status, 0);
  const std::string image = folder.read("prog.zir");
  EXPECT_EQ(image.size(), 413U);
  EXPECT_EQ(image, imageFile(SixteenStatementBits, DefaultTail));
}

TEST(EndToEnd, ListsErrorsAndWarningsInTheirSlotsAndWritesNoImage) {
  TempFolder folder;
  folder.write("prog.asm",
               ";@CLOCK=10\r\n"
               "movab 0021\r\n"
               "JNCB\r\n"
               "XYZ\r\n"
               "INA \x82\xa0\r\n"
               "ABCDE FGHIJ\r\n"
               "jmp\r\n"
               "NOP 0000\r\n"
               "MOVA01\r\n"
               "INA\r\nINA\r\nINA\r\nINA\r\nINA\r\nINA\r\n"
               "OUTB 0101\r\n"
               "JMPB 0101\r\n"
               "XYZ ; the seventeenth statement\r\n");
  folder.write("prog.zir", "earlier image");
  const auto run = runProgram({"prog.asm"}, folder.path());
  EXPECT_EQ(run.output,
            consoleBytes(Banner + "アセンブル中 prog.asm\n"
                                  " 0行目... 警告：非正規命令（非正規の即値アドレス）\n"
                                  "          エラー：即値アドレス部が２進数４桁でない  \n"
                                  " 1行目... 警告：非正規命令（非正規のオペランド）\n"
                                  "          c0（JNCB）\n"
                                  " 2行目... エラー：未定義のニーモニック  \n"
                                  " 3行目... エラー：２バイト文字が存在  \n"
                                  " 4行目... エラー：不正な命令  \n"
                                  " 5行目... エラー：この命令には即値アドレスが必要  \n"
                                  " 6行目... エラー：NOP命令に即値アドレスは不要  \n"
                                  " 7行目... エラー：未定義のニーモニック  \n"
                                  " 8行目... 20（INA）\n"
                                  " 9行目... 20（INA）\n"
                                  "10行目... 20（INA）\n"
                                  "11行目... 20（INA）\n"
                                  "12行目... 20（INA）\n"
                                  "13行目... 20（INA）\n"
                                  "14行目... 警告：非正規命令（非正規の即値アドレス）\n"
                                  "          95（OUTB0101）\n"
                                  "15行目... 警告：非正規命令（非正規のオペランド）\n"
                                  "          d5（JMPB0101）エラー：16行目が存在  \n"
                                  "8個のエラー（4個の警告）\n"));
  EXPECT_EQ(run.status, 8);
  EXPECT_EQ(folder.read("prog.zir"), "earlier image");
}

TEST(EndToEnd, WarningsAloneStillWriteTheImage) {
  TempFolder folder;
  folder.write("prog.asm", ";@CLOCK=1 BEEP=0\nJNCB\n");
  const auto run = runProgram({"prog.asm", "out.bin"}, folder.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, consoleBytes(Banner +
                                     "アセンブル中 prog.asm\n"
                                     " 0行目... 警告：非正規命令（非正規のオペランド）\n"
                                     "          c0（JNCB）" +
                                     nopEntries(1) + "\nアセンブル成功（1個の警告）\n"));
  std::vector<std::string> bits(AllZero);
  bits[0] = "00000011";
  EXPECT_EQ(folder.read("out.bin"), imageFile(bits, "#TRUE#\r\n#FALSE#\r\n#FALSE#\r\n0\r\n"));
  EXPECT_FALSE(folder.exists("prog.zir"));
}

// Runs that end in the usage text: exit status 255, no image file.
struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string beforeUsage;  // what stands between the banner and the usage text
};

TEST(EndToEnd, FileLevelFailuresEndWithTheUsageText) {
  TempFolder folder;
  folder.write("empty.asm", "");
  folder.write("prog.txt", "");
  folder.write("a", "");
  folder.write("keep.zir", "an earlier image");
  std::filesystem::create_directory(folder / "sub.asm");
  const std::string NotOpened = " をオープンできませんでした.\n\n";
  const std::string NotCreated = " を作成またはオープンできませんでした．\n\n";
  std::vector<UsageCase> cases = {
      {"no argument", {}, ""},
      {"three arguments", {"empty.asm", "x.zir", "y"}, ""},
      {"help", {"/?"}, ""},
      {"other help", {"-?", "keep.zir"}, ""},
      {"missing source",
       {"missing.asm", "keep.zir"},
       "エラー：ソースファイル missing.asm" + NotOpened},
      {"a switch-like name", {"/a"}, "エラー：ソースファイル /a" + NotOpened},
      {"source is a folder", {"sub.asm", "out.zir"}, "エラー：ソースファイル sub.asm" + NotOpened},
      {"folder name with a trailing backslash",
       {"sub.asm\\", "out.zir"},
       "エラー：ソースファイル sub.asm\\" + NotOpened},
      {"file name with a trailing backslash",
       {"empty.asm\\", "out.zir"},
       "エラー：ソースファイル empty.asm\\" + NotOpened},
      {"a wildcard is a name, not a pattern",
       {"*.asm", "out.zir"},
       "エラー：ソースファイル *.asm" + NotOpened},
      {"no .ASM to derive from",
       {"prog.txt"},
       nopListing("prog.txt") + "\nエラー：出力先ファイル名を自動設定できませんでした.\n\n"},
      {"name shorter than an extension",
       {"a"},
       nopListing("a") + "\nエラー：出力先ファイル名を自動設定できませんでした.\n\n"},
      {"output in a missing folder",
       {"empty.asm", "none/out.zir"},
       nopListing("empty.asm") +
           "\nエラー：出力先ファイル none/out.zir を作成またはオープンできませんでした．\n\n"},
      {"output is a folder",
       {"empty.asm", "sub.asm"},
       nopListing("empty.asm") +
           "\nエラー：出力先ファイル sub.asm を作成またはオープンできませんでした．\n\n"},
  };
  if (testing::programIsForWindows()) {
    // A backslash separates folders there, so these names fail as a path.
    cases.push_back(
        {"output in a missing folder, Windows style",
         {"empty.asm", "none\\out.zir"},
         nopListing("empty.asm") + "\nエラー：出力先ファイル none\\out.zir" + NotCreated});
    cases.push_back({"output name with a trailing backslash",
                     {"empty.asm", "out.zir\\"},
                     nopListing("empty.asm") + "\nエラー：出力先ファイル out.zir\\" + NotCreated});
  } else {
    cases.push_back({"source cannot be read",
                     {"/proc/self/mem", "keep.zir"},
                     nopListing("/proc/self/mem") +
                         "\nエラー：ソースファイル /proc/self/mem を読み込めませんでした.\n\n"});
    cases.push_back({"output cannot be written",
                     {"empty.asm", "/dev/full"},
                     nopListing("empty.asm") +
                         "\nエラー：出力先ファイル /dev/full に書き込めませんでした．\n\n"});
  }
  for (const UsageCase& c : cases) {
    const auto run = runProgram(c.arguments, folder.path());
    EXPECT_EQ(run.output, consoleBytes(Banner + c.beforeUsage + Usage)) << c.name;
    EXPECT_EQ(run.status, 255) << c.name;
  }
  EXPECT_FALSE(folder.exists("out.zir"));
  EXPECT_FALSE(folder.exists("empty.zir"));
  EXPECT_FALSE(folder.exists("x.zir"));
  EXPECT_EQ(folder.read("keep.zir"), "an earlier image");
  EXPECT_EQ(folder.read("empty.asm"), "");
  EXPECT_TRUE(std::filesystem::is_empty(folder / "sub.asm"));
}

// As root, the program runs as nobody, for whom read-only means read-only.
// Wine must run as the owner of its prefix, and it lets root write a file
// without write permission: there the test needs a user who may not.
TEST(EndToEnd, ReadOnlyImageFileIsReportedAndKept) {
  testing::RunOptions options;
  if (testing::programIsForWindows()) {
    if (geteuid() == 0) {
      GTEST_SKIP() << "Wine lets root write read-only files";
    }
  } else {
    const testing::UnprivilegedPrefix unprivileged = testing::unprivilegedPrefix();
    if (!unprivileged.available) {
      GTEST_SKIP() << "root may write read-only files, and setpriv is missing";
    }
    options.prefix = unprivileged.prefix;
  }
  TempFolder folder;
  folder.write("prog.asm", "INA\n");
  folder.write("prog.zir", "read-only image");
  namespace fs = std::filesystem;
  fs::permissions(folder / "prog.zir",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A folder the user may write in, as its own folder would be.
  fs::permissions(folder.path(), fs::perms::all);
  const auto run = runProgram({"prog.asm"}, folder.path(), options);
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(
      run.output.find(consoleBytes(
          "\nエラー：出力先ファイル prog.zir を作成またはオープンできませんでした．\n\n" + Usage)),
      std::string::npos);
  EXPECT_EQ(folder.read("prog.zir"), "read-only image");
  EXPECT_EQ(folder.read("prog.asm"), "INA\n");
}

// Windows file names: a source in a folder gets its image beside it, and the
// NUL device serves as an empty source or takes an image that is not kept.
TEST(EndToEnd, WindowsFolderAndDeviceNames) {
  if (!testing::programIsForWindows()) {
    GTEST_SKIP() << "these names are ordinary file names on Linux";
  }
  const std::string Success = "\nアセンブル成功\n";
  TempFolder folder;
  std::filesystem::create_directory(folder / "work");
  folder.write("work/T1.ASM", "");
  folder.write("empty.asm", "");

  auto run = runProgram({"work\\T1.ASM"}, folder.path());
  EXPECT_EQ(run.output, consoleBytes(Banner + nopListing("work\\T1.ASM") + Success));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folder.read("work/T1.zir"), imageFile(AllZero, DefaultTail));

  run = runProgram({"NUL", "out.zir"}, folder.path());
  EXPECT_EQ(run.output, consoleBytes(Banner + nopListing("NUL") + Success));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folder.read("out.zir"), imageFile(AllZero, DefaultTail));

  run = runProgram({"empty.asm", "NUL"}, folder.path());
  EXPECT_EQ(run.output, consoleBytes(Banner + nopListing("empty.asm") + Success));
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(folder.exists("NUL"));
  EXPECT_FALSE(folder.exists("empty.zir"));
}

// A console nobody reads (a pipe whose reader has gone) does not stop the run:
// the image is written and the status is the run's own.
TEST(EndToEnd, UnreadConsoleDoesNotStopTheRun) {
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "a broken pipe is a POSIX matter";
  }
  TempFolder folder;
  // A long name makes the listing outgrow the console buffer, so that the
  // first write happens in the middle of the run.
  std::string name = "prog.asm";
  while (name.size() < 4000) {  // within the longest path the system takes
    name = "./" + name;
  }
  folder.write("prog.asm", SixteenStatements);
  const auto run = runProgram({name}, folder.path(), testing::StandardOutput::ClosedPipe);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folder.read("prog.zir"), imageFile(SixteenStatementBits, DefaultTail));
}

TEST(EndToEnd, DerivedAndGivenImageNames) {
  const struct {
    std::string source;
    std::vector<std::string> arguments;
    std::string image;
  } cases[] = {
      {"Prog.Asm", {"Prog.Asm"}, "Prog.zir"},
      {".asm", {".asm"}, ".zir"},
      {"prog.txt", {"prog.txt", "prog.out"}, "prog.out"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    folder.write(c.source, "; nothing but a comment\n");
    const auto run = runProgram(c.arguments, folder.path());
    EXPECT_EQ(run.status, 0) << c.source;
    EXPECT_EQ(run.output, consoleBytes(Banner + nopListing(c.source) + "\nアセンブル成功\n"));
    EXPECT_EQ(folder.read(c.image), imageFile(AllZero, DefaultTail)) << c.image;
  }
}

TEST(EndToEnd, ExamplesAssembleToTheirCheckedInImages) {
  for (const std::string name : {"counter", "timer"}) {
    TempFolder folder;
    const std::filesystem::path examples = REZARO_EXAMPLES_FOLDER;
    folder.write(name + ".asm", testing::readFile(examples / (name + ".asm")));
    const auto run = runProgram({name + ".asm"}, folder.path());
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_NE(run.output.find(consoleBytes("アセンブル成功\n")), std::string::npos) << name;
    EXPECT_EQ(run.output.find(consoleBytes("エラー")), std::string::npos) << name;
    EXPECT_EQ(folder.read(name + ".zir"), testing::readFile(examples / (name + ".zir"))) << name;
  }
}

// What a run printed behind the banner, whose second line is the program's own.
std::string behindBanner(const std::string& output) {
  const std::size_t end = output.find("\r\n\r\n");
  return end == std::string::npos ? output : output.substr(end + 4);
}

// What a run left in its folder: the image's bytes, if it wrote one.
std::optional<std::string> imageIn(const TempFolder& folder) {
  return folder.exists("in.zir") ? std::optional(folder.read("in.zir")) : std::nullopt;
}

// The run that the program under test must match on `source`: the model's
// for the plain Linux program; for the Windows and the sanitized builds, the
// plain Linux program's, which is held to the model here in its own run, so
// that the slow model runs once per case, not once per build.
testing::RunOptions referenceRun() {
  testing::RunOptions reference;
  if (testing::programUnderTest(testing::Program::Assembler) ==
      std::filesystem::path(REZARO_LINUX_PROGRAM)) {
    reference.instead = {REZARO_PYTHON, REZARO_MODEL_SCRIPT, "in.asm"};
  } else {
    reference.instead = {REZARO_LINUX_PROGRAM, "in.asm"};
  }
  return reference;
}

// Whatever bytes a source holds, the run ends as the model's does: the same
// listing and summary, status and image, byte for byte.
TEST(EndToEnd, SurvivesHostileSources) {
  // Longer than three of the reader's 48 KiB chunks, and odd in size.
  const std::string longLine(150001, 'A');
  const std::string longSeparators(150001, '\t');
  const struct {
    const char* name;
    std::string source;
  } cases[] = {
      {"NUL bytes", std::string(1000, '\0')},
      {"0xFF bytes", std::string(1000, '\xFF')},
      {"lone CRs", std::string(1000, '\r') + "INA\r\rINB"},
      {"Ctrl-Z mid line", "MOVA0001\nOU\x1ATB\n" + std::string(40, 'X')},
      {"long line", longLine + "\n" + longLine},
      {"long separators", ";@" + longSeparators + "\n" + longSeparators + "INA"},
      {"lead bytes everywhere", std::string(5000, '\x81')},
      {"many statements", std::string(100000, '\n') + std::string(200, 'A') + "\nINA\n"},
  };
  const testing::RunOptions reference = referenceRun();
  for (const auto& c : cases) {
    TempFolder folder;
    folder.write("in.asm", c.source);
    const auto run = runProgram({"in.asm"}, folder.path());
    TempFolder referenceFolder;
    referenceFolder.write("in.asm", c.source);
    const auto expected = runProgram({}, referenceFolder.path(), reference);
    EXPECT_EQ(behindBanner(run.output), behindBanner(expected.output)) << c.name;
    EXPECT_EQ(run.status, expected.status) << c.name;
    EXPECT_EQ(imageIn(folder), imageIn(referenceFolder)) << c.name;
  }
}

// Writes a source of `mebibytes` MiB of comment lines, blank lines and long
// separator runs, followed by the sixteen statements.
void writeHugeSource(const std::filesystem::path& path, int mebibytes) {
  std::string block;
  while (block.size() < (1U << 20)) {
    block += "; a comment line that is passed over\r\n\r\n  \t  \n";
    block += std::string(4000, ' ') + "\t\n";
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  for (int i = 0; i < mebibytes; ++i) {
    ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file), block.size());
  }
  std::fputs(SixteenStatements.c_str(), file);
  std::fclose(file);
}

// A large source is passed over without being held in memory: it takes no
// more memory than a source of one line. How fast it is read is measured by
// bench/run.sh.
TEST(EndToEnd, LargeSourceIsReadInConstantMemory) {
  if (testing::programUnderTest(testing::Program::Assembler) ==
      std::filesystem::path(REZARO_SANITIZED_PROGRAM)) {
    GTEST_SKIP() << "memory is not measured under the sanitizers";
  }
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "Wine's own memory would be measured with the program's";
  }
  TempFolder folder;
  folder.write("tiny.asm", SixteenStatements);
  writeHugeSource(folder / "large.asm", 64);
  const auto tiny = runProgram({"tiny.asm"}, folder.path());
  const auto large = runProgram({"large.asm"}, folder.path());
  EXPECT_EQ(tiny.status, 0);
  EXPECT_EQ(large.status, 0);
  EXPECT_EQ(folder.read("large.zir"), imageFile(SixteenStatementBits, DefaultTail));
  EXPECT_LE(large.peakKilobytes, tiny.peakKilobytes + 512);
  EXPECT_LE(large.peakKilobytes, 4 * 1024);
}

// rezaro-run --check reads a source as rezaro does, in one small buffer, and
// takes its checks from the same bytes on the way: the check behind 64 MiB
// is found, and the memory is that of a source of a few lines.
TEST(EndToEnd, LargeSourceIsCheckedInConstantMemory) {
  if (REZARO_MEASURE_RESOURCES == 0) {
    GTEST_SKIP() << "memory is not measured under the sanitizers";
  }
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "Wine's own memory would be measured with the program's";
  }
  const std::string check = "; check \"loads a\": after 1 a=0001\n";
  TempFolder folder;
  folder.write("tiny.asm", SixteenStatements + check);
  writeHugeSource(folder / "large.asm", 64);
  std::FILE* file = std::fopen((folder / "large.asm").c_str(), "ab");
  ASSERT_NE(file, nullptr);
  std::fputs(check.c_str(), file);
  std::fclose(file);
  const testing::RunOptions options = testing::rezaroRunOptions();
  const auto tiny = runProgram({"--check", "tiny.asm"}, folder.path(), options);
  const auto large = runProgram({"--check", "large.asm"}, folder.path(), options);
  EXPECT_EQ(tiny.status, 0) << tiny.output << tiny.errors;
  EXPECT_EQ(large.status, 0) << large.output << large.errors;
  EXPECT_NE(large.output.find("loads a"), std::string::npos) << large.output;
  EXPECT_LE(large.peakKilobytes, tiny.peakKilobytes + 512);
}

// A pipe cannot go back to its start: when the directive scan has read a first
// line longer than the stream's buffer, the run says so before any listing,
// rather than listing sixteen NOP entries first.
TEST(EndToEnd, PipeThatCannotBeReadAgainIsReportedBeforeTheListing) {
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "a FIFO is a POSIX matter";
  }
  TempFolder folder;
  const std::filesystem::path fifo = folder / "fifo.asm";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Made before the thread starts: it must not allocate while the test forks.
  const std::string source = std::string(64 * 1024, ' ') + ";@BEEP=0\nINA\n";
  std::thread writer([&] {
    // Not blocking: with no program reading, the test fails instead of hanging.
    int pipe = -1;
    for (int attempt = 0; attempt < 3000 && pipe < 0; ++attempt) {
      pipe = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (pipe < 0) {
        usleep(10'000);
      }
    }
    if (pipe >= 0) {
      fcntl(pipe, F_SETFL, 0);
      static_cast<void>(write(pipe, source.data(), source.size()));
      close(pipe);
    }
  });
  const auto run = runProgram({"fifo.asm", "out.zir"}, folder.path());
  writer.join();
  EXPECT_EQ(
      run.output,
      consoleBytes(Banner + "エラー：ソースファイル fifo.asm を読み込めませんでした.\n\n" + Usage));
  EXPECT_EQ(run.status, 255);
  EXPECT_FALSE(folder.exists("out.zir"));
}

}  // namespace
}  // namespace rezaro
