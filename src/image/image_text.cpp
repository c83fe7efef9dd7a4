#include "image/image_text.h"

#include <cstdlib>
#include <cstring>

namespace rezaro {

void ImageText::append(std::string_view text) {
  // Checked in every build: an image cut short would be written as a whole one.
  if (text.size() > Capacity - 1 - length) {
    std::abort();
  }
  std::memcpy(characters + length, text.data(), text.size());
  length += text.size();
  characters[length] = '\0';
}

void appendCodeBits(ImageText& image, int code) {
  for (int bit = 0; bit < 8; ++bit) {
    const char line[] = {static_cast<char>('0' + (code % 2)), '\n'};
    image.append(std::string_view(line, sizeof line));
    code /= 2;
  }
}

}  // namespace rezaro
