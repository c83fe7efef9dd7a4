/*
 * Checks readImage, which turns image file bytes into either a ProgramImage or an ImageError
 * naming a problem and a line. The first test reads back images the assembler produced with
 * testing::assembled. The second reads the Sample image with LF, CRLF and mixed line endings. The
 * last test builds broken files from the Sample's file: withLine replaces one line, and other
 * cases cut the file short or add bytes after it. It then checks the problem and the line number
 * that are reported.
 */
#include "image/image_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "support/program_images.h"

namespace rezaro {
namespace {

void expectImage(const std::variant<ProgramImage, ImageError>& read, const ProgramImage& expected) {
  const ProgramImage* image = std::get_if<ProgramImage>(&read);
  // gtest streams this message only when the assertion fails, that is, when the variant holds an
  // ImageError, so std::get cannot throw here; the failed ASSERT leaves only this helper.
  ASSERT_NE(image, nullptr) << "line " << std::get<ImageError>(read).line;
  EXPECT_EQ(image->codes, expected.codes);
  EXPECT_EQ(image->settings.clockSelection, expected.settings.clockSelection);
  EXPECT_EQ(image->settings.beepEnabled, expected.settings.beepEnabled);
}

struct WrittenCase {
  const char* source;
  ProgramImage image;
};

TEST(ReadImage, ReadsBackEveryImageRezaroWrites) {
  // A setting the source leaves out takes its default: ";@clock=10" alone gives beep on, and
  // ";@BEEP=0" alone gives no clock. The case with "; warnings" shows that warnings still produce
  // an image. Each code is opcode then immediate, so JMPB0101 becomes 0xD5.
  const WrittenCase cases[] = {
      {"", {}},
      {";@CLOCK=1 BEEP=0\nMOV B, 0000\nOUT B\nADD B, 0001\nJMP 0001\n",
       {{0x70, 0x90, 0x51, 0xF1}, {ClockSelection::Clock1, false}}},
      {";@clock=10\nJMPB0101\n\nMOVAB0011 ; warnings\nOUT1000\n",
       {{0xD5, 0x13, 0xB8}, {ClockSelection::Clock10, true}}},
      {";@CLOCK=10BEEP=0\nnop\nINA\n", {{0x00, 0x20}, {ClockSelection::Clock10, false}}},
      {";@BEEP=0\n", {{}, {ClockSelection::None, false}}},
  };
  for (const WrittenCase& c : cases) {
    SCOPED_TRACE(c.source);
    const std::optional<std::string> bytes = testing::assembled(c.source).image;
    // An assembly that wrote no image ends the whole test here rather than reading nothing.
    ASSERT_TRUE(bytes.has_value());
    expectImage(readImage(*bytes), c.image);
  }
}

// Codes with bits everywhere, the clock of line 130, beep off.
const ProgramImage Sample = {{0x31, 0x80, 0xFF, 0x00, 0x5A, 0xA5, 0x01, 0xC3, 0x7E, 0x96, 0x2B,
                              0xE4, 0x48, 0xDD, 0x1F, 0x62},
                             {ClockSelection::Clock10, false}};

TEST(ReadImage, TakesLineFeedsCrLfsAndAMixOfThem) {
  expectImage(readImage(testing::imageFileBytes(Sample, "\r\n")), Sample);
  expectImage(readImage(testing::imageFileBytes(Sample, "\n")), Sample);
  std::string mixed;
  bool crLf = false;
  for (const char byte : testing::imageFileBytes(Sample, "\n")) {
    // crLf flips on every LF and the assignment's value is the test, so the 1st, 3rd, 5th... LFs
    // get a CR before them and the others stay bare.
    if (byte == '\n' && (crLf = !crLf)) {
      mixed += '\r';
    }
    mixed += byte;
  }
  expectImage(readImage(mixed), Sample);
}

// The sample's image file with line `number` (1-based) replaced by `text`.
std::string withLine(int number, const std::string& text) {
  std::vector<std::string> lines;
  const std::string file = testing::imageFileBytes(Sample, "\n");
  // start moves to one past the next LF; after the file's final LF that is file.size(), which ends
  // the loop with each line split off without its LF.
  for (std::size_t start = 0; start < file.size(); start = file.find('\n', start) + 1) {
    lines.push_back(file.substr(start, file.find('\n', start) - start));
  }
  // at() throws if `number` is past the last line, so a mistyped case fails loudly instead of
  // writing out of range.
  lines.at(static_cast<std::size_t>(number - 1)) = text;
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line + "\r\n";
  }
  return bytes;
}

struct MalformedCase {
  const char* name;
  std::string bytes;
  ImageError error;
};

TEST(ReadImage, NamesTheLineAndWhatWasExpectedThere) {
  const std::string file = testing::imageFileBytes(Sample);
  const MalformedCase cases[] = {
      {"2 on a bit line", withLine(5, "2"), {ImageProblem::BitExpected, 5}},
      {"blank before a bit", withLine(1, " 0"), {ImageProblem::BitExpected, 1}},
      {"empty bit line", withLine(128, ""), {ImageProblem::BitExpected, 128}},
      {"lone CR in a line", withLine(7, "0\r"), {ImageProblem::LineEndMissing, 7}},
      {"lone CRs only", "0\r1\r0\r", {ImageProblem::LineEndMissing, 1}},
      {"blank behind a bit", withLine(1, "0 "), {ImageProblem::LineEndMissing, 1}},
      {"tab behind the beep", withLine(132, "1\t"), {ImageProblem::LineEndMissing, 132}},
      {"two digits", withLine(3, "10"), {ImageProblem::BitExpected, 3}},
      {"byte-order mark", "\xEF\xBB\xBF" + file, {ImageProblem::BitExpected, 1}},
      {"lower-case clock line", withLine(130, "#true#"), {ImageProblem::ClockLineExpected, 130}},
      {"clock line with a blank", withLine(129, "#FALSE# "), {ImageProblem::LineEndMissing, 129}},
      {"bit on a clock line", withLine(131, "1"), {ImageProblem::ClockLineExpected, 131}},
      {"two clocks", withLine(131, "#TRUE#"), {ImageProblem::SecondClock, 131}},
      {"no clock", withLine(130, "#FALSE#"), {ImageProblem::NoClock, 131}},
      {"beep line 2", withLine(132, "2"), {ImageProblem::BeepExpected, 132}},
      {"clock text on the beep line", withLine(132, "#TRUE#"), {ImageProblem::BeepExpected, 132}},
      {"empty file", "", {ImageProblem::LineMissing, 1}},
      {"ends after line 100", file.substr(0, 300), {ImageProblem::LineMissing, 101}},
      {"last line not ended", file.substr(0, file.size() - 2), {ImageProblem::LineEndMissing, 132}},
      {"last line ends on CR",
       file.substr(0, file.size() - 1),
       {ImageProblem::LineEndMissing, 132}},
      {"ends inside line 3", file.substr(0, 7), {ImageProblem::LineEndMissing, 3}},
      {"blank line behind", file + "\r\n", {ImageProblem::ExtraLine, 133}},
      {"Ctrl-Z behind", file + "\x1A", {ImageProblem::ExtraLine, 133}},
      {"longest file read", std::string(ImageFileLimit, '\n'), {ImageProblem::BitExpected, 1}},
      {"too long", file + std::string(ImageFileLimit, '\n'), {ImageProblem::TooLong, 0}},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = readImage(c.bytes);
    // A case that reads without error ends the whole test here, so later cases are not checked.
    ASSERT_TRUE(std::holds_alternative<ImageError>(read));
    const ImageError error = std::get<ImageError>(read);
    EXPECT_EQ(error.problem, c.error.problem);
    EXPECT_EQ(error.line, c.error.line);
  }
}

}  // namespace
}  // namespace rezaro
