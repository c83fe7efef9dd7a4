/*
 * Tests the image reader and the disassembler on arbitrary bytes, returning the first broken rule
 * or empty text. For the reader, it builds its own answer: lone LFs become CR LF, the first
 * character of each three-byte bit line is read as a bit, and the file must match, byte for byte,
 * what imageFileBytes writes for one of the six settings. The reader's outcome must agree with
 * that answer, and any refusal must name a line where its problem can stand. For the disassembler,
 * the bytes become a ProgramImage, which is disassembled and assembled again and then compared
 * with the image, with opcodes 8 and 10 zeroed.
 */
#include "image_invariants.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace rezaro::fuzz {

namespace {

// `bytes` with every LF that no CR precedes made CR LF.
std::string withCrLfEnds(std::string_view bytes) {
  // "0\n1\r\n" becomes "0\r\n1\r\n"; a '\n' at position 0 also gets a CR.
  std::string converted;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r')) {
      converted += '\r';
    }
    converted += bytes[at];
  }
  return converted;
}

// programOf picks settings by a byte modulo 6, so the order matters: byte 7 gives index 1, which
// is Clock1 with beep on.
constexpr std::array<DirectiveSettings, 6> AllSettings = {{
    {ClockSelection::None, true},
    {ClockSelection::Clock1, true},
    {ClockSelection::Clock10, true},
    {ClockSelection::None, false},
    {ClockSelection::Clock1, false},
    {ClockSelection::Clock10, false},
}};

// The program whose image file is `file` (CR LF ends), found by trying the
// codes its bit lines would hold with each of the six settings.
std::optional<ProgramImage> programWithFile(const std::string& file) {
  // Line n holds bit n % 8 of slot n / 8, at byte 3n: byte 30 is bit 2 of slot 1. Any character
  // other than '1' reads as 0, and a short file leaves bits at 0. A wrong guess is caught by the
  // exact comparison below, which gives nullopt for any file that matches no settings.
  ProgramImage image;
  for (std::size_t index = 0; index < 128 && index * 3 < file.size(); ++index) {
    if (file[index * 3] == '1') {
      image.codes[index / 8] |= static_cast<std::uint8_t>(1U << (index % 8));
    }
  }
  for (const DirectiveSettings& settings : AllSettings) {
    image.settings = settings;
    if (testing::imageFileBytes(image) == file) {
      return image;
    }
  }
  return std::nullopt;
}

// Compares the codes and both settings fields one by one.
bool sameProgram(const ProgramImage& left, const ProgramImage& right) {
  return left.codes == right.codes &&
         left.settings.clockSelection == right.settings.clockSelection &&
         left.settings.beepEnabled == right.settings.beepEnabled;
}

// The lines on which each problem can stand.
bool fitsItsLine(const ImageError& error) {
  switch (error.problem) {
    case ImageProblem::TooLong:
      return error.line == 0;
    case ImageProblem::BitExpected:
      return error.line >= 1 && error.line <= 128;
    case ImageProblem::ClockLineExpected:
    case ImageProblem::SecondClock:
      return error.line >= 129 && error.line <= 131;
    case ImageProblem::NoClock:
      return error.line == 131;
    case ImageProblem::BeepExpected:
      return error.line == 132;
    case ImageProblem::LineEndMissing:
    case ImageProblem::LineMissing:
      return error.line >= 1 && error.line <= 132;
    case ImageProblem::ExtraLine:
      return error.line == 133;
  }
  return false;
}

// Counts line feeds in the bytes as given, before any CR is added, so the count equals the number
// of complete lines.
std::size_t lineFeeds(std::string_view bytes) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

std::string checkRejection(std::string_view bytes, const ImageError& error) {
  if (!fitsItsLine(error)) {
    return "problem " + std::to_string(static_cast<int>(error.problem)) + " named on line " +
           std::to_string(error.line);
  }
  if ((error.problem == ImageProblem::TooLong) != (bytes.size() > ImageFileLimit)) {
    return "too long said of " + std::to_string(bytes.size()) + " bytes, or not said";
  }
  // Every line above the one named is whole; a missing line is missing.
  if (error.line > 1 && lineFeeds(bytes) < error.line - 1) {
    return "line " + std::to_string(error.line) + " named where fewer lines are whole";
  }
  if (error.problem == ImageProblem::LineMissing &&
      (lineFeeds(bytes) != error.line - 1 || (!bytes.empty() && !bytes.ends_with('\n')))) {
    return "line " + std::to_string(error.line) + " said missing";
  }
  return {};
}

}  // namespace

// Bytes over the limit get no expected program, so no parse is attempted. The reader must accept
// exactly when an expected program exists, and must then read that same program.
std::string checkImageReading(const ImageReading& reading) {
  const std::optional<ProgramImage> expected = reading.bytes.size() > ImageFileLimit
                                                   ? std::nullopt
                                                   : programWithFile(withCrLfEnds(reading.bytes));
  // get_if gives null when the result holds an ImageError.
  const auto* image = std::get_if<ProgramImage>(&reading.result);
  if (expected && !image) {
    return "an image file refused on line " +
           std::to_string(std::get<ImageError>(reading.result).line);
  }
  if (image && !expected) {
    return "bytes that are no image file accepted";
  }
  if (image) {
    return sameProgram(*image, *expected) ? "" : "an image file read as another program";
  }
  return checkRejection(reading.bytes, std::get<ImageError>(reading.result));
}

std::string checkImageReader(std::string_view bytes) {
  return checkImageReading({std::string(bytes), readImage(bytes)});
}

// Bytes after the seventeenth are ignored; with sixteen bytes or fewer, the settings stay as
// ProgramImage sets them by default.
ProgramImage programOf(std::string_view bytes) {
  ProgramImage image;
  for (std::size_t slot = 0; slot < image.codes.size() && slot < bytes.size(); ++slot) {
    image.codes[slot] = static_cast<std::uint8_t>(bytes[slot]);
  }
  if (bytes.size() > image.codes.size()) {
    image.settings = AllSettings[static_cast<unsigned char>(bytes[16]) % AllSettings.size()];
  }
  return image;
}

DisassemblyRecord recordDisassembly(const ProgramImage& image) {
  // The disassembly is built first, because the assembly step takes its source text.
  DisassemblyRecord record{image, disassemble(image), {}};
  record.assembled = testing::assembled(record.disassembly.source);
  return record;
}

// Each slot whose upper four bits are 8 or 10 must be reported as unwritable, and is expected back
// as 0: 0x8B has opcode 8. The assembled image file must equal the one written from these expected
// codes, and each slot must warn exactly when drawsWarning says its expected code does.
std::string checkDisassemblyRecord(const DisassemblyRecord& record) {
  ProgramImage expected = record.image;
  std::vector<int> unwritable;
  for (std::size_t slot = 0; slot < expected.codes.size(); ++slot) {
    const int opcode = expected.codes[slot] >> 4;
    if (opcode == 8 || opcode == 10) {
      unwritable.push_back(static_cast<int>(slot));
      expected.codes[slot] = 0;
    }
  }
  if (record.disassembly.unwritableSlots != unwritable) {
    return "the slots that cannot be written are not the ones reported";
  }
  if (record.assembled.image != testing::imageFileBytes(expected)) {
    return "the source assembles to another image:\n" + record.disassembly.source;
  }
  for (std::size_t slot = 0; slot < expected.codes.size(); ++slot) {
    if (record.assembled.warned[slot] != testing::drawsWarning(expected.codes[slot])) {
      return "slot " + std::to_string(slot) + " warns otherwise than its form does:\n" +
             record.disassembly.source;
    }
  }
  return {};
}

std::string checkDisassembly(std::string_view bytes) {
  return checkDisassemblyRecord(recordDisassembly(programOf(bytes)));
}

}  // namespace rezaro::fuzz
