#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "image/program_image.h"

namespace rezaro {

// An image file has 413 bytes. A caller reads at most this many bytes and one
// more, so that a longer file is told apart without reading all of it.
inline constexpr std::size_t ImageFileLimit = 4096;

// What the reader expected where an image file went wrong.
enum class ImageProblem {
  TooLong,            // more than ImageFileLimit bytes (line 0: the file as a whole)
  BitExpected,        // lines 1 to 128: "0" or "1"
  ClockLineExpected,  // lines 129 to 131: "#TRUE#" or "#FALSE#"
  SecondClock,        // a second "#TRUE#" among lines 129 to 131, where "#FALSE#" belongs
  NoClock,            // line 131 "#FALSE#" like the two before it: one must be "#TRUE#"
  BeepExpected,       // line 132: "0" or "1"
  LineEndMissing,  // the line's value is not followed by LF or CR LF: a blank, a lone CR, the end
  LineMissing,     // the file ends before the line
  ExtraLine,       // line 133 exists: the file should have ended
};

struct ImageError {
  ImageProblem problem;
  std::uint32_t line;  // 1-based

  friend bool operator==(const ImageError&, const ImageError&) = default;
};

// The program in the bytes of an image file, exactly as rezaro writes one:
// 132 lines, each ended by CR LF or by LF (the two may mix, as after an edit
// on another system), and nothing else. Anything else is the first problem
// met, reading from the top.
[[nodiscard]] std::variant<ProgramImage, ImageError> readImage(std::string_view bytes);

}  // namespace rezaro
