#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "encoding/disassembler.h"
#include "image/image_reader.h"
#include "image/program_image.h"
#include "support/program_images.h"

// Invariants of the image reader and of the disassembler, whatever bytes they
// are given. Shared by their libFuzzer targets and by the replay test; each
// check returns the first broken invariant, or an empty text when all hold.
namespace rezaro::fuzz {

// What the reader made of some bytes.
struct ImageReading {
  std::string bytes;
  std::variant<ProgramImage, ImageError> result;
};

// A program disassembled and the source assembled again.
struct DisassemblyRecord {
  ProgramImage image;
  Disassembly disassembly;
  testing::AssembledSource assembled;
};

// The reader accepts exactly the bytes that are an image file once each lone
// LF is made CR LF, and reads the program that the file holds; otherwise it
// names a line where the problem can be.
std::string checkImageReading(const ImageReading& reading);
std::string checkImageReader(std::string_view bytes);

// The program that fuzz bytes stand for: the first sixteen bytes are the
// codes (missing ones 0), the seventeenth chooses the settings.
ProgramImage programOf(std::string_view bytes);
DisassemblyRecord recordDisassembly(const ProgramImage& image);
// The source assembles back to the image, except the slots of opcodes 8 and
// 10, which are reported and become 0; each non-regular form warns.
std::string checkDisassemblyRecord(const DisassemblyRecord& record);
std::string checkDisassembly(std::string_view bytes);

}  // namespace rezaro::fuzz
