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
#define REZARO_IMAGE_PROBLEM(enumerator, name) enumerator,
#include "image/image_problem.def"
#undef REZARO_IMAGE_PROBLEM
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
