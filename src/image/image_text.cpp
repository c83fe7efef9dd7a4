#include "image/image_text.h"

#include <cstring>

namespace rezaro {

void ImageText::append(std::string_view text) {
  // No run comes near the capacity; a longer text would be cut, never overrun.
  const std::size_t room = Capacity - 1 - length;
  const std::size_t size = text.size() < room ? text.size() : room;
  std::memcpy(characters + length, text.data(), size);
  length += size;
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
