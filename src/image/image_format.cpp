/*
 * Builds the fixed 413-byte image file of a ProgramImage in memory, with CR LF line ends, by
 * appending lines in file order through ImageWriter.
 */
#include "image/image_format.h"

#include <cstring>

namespace rezaro {

namespace {

// The clock lines in the order of the file: each is marked for its selection.
constexpr ClockSelection ClockLines[] = {ClockSelection::Clock1, ClockSelection::Clock10,
                                         ClockSelection::None};

constexpr std::string_view beepLineTexts[] = {"0\r\n", "1\r\n"};

class ImageWriter {
 public:
  explicit ImageWriter(ImageFileBytes& file) : file_(file) {}
  void line(std::string_view text) {
    // Each call writes right after the last one. The lines laid out sum to Size exactly: 16 codes
    // × 8 lines × 3 bytes = 384, plus 8 + 9 + 9 + 3 bytes for the settings.
    std::memcpy(file_.bytes.data() + used_, text.data(), text.size());
    used_ += text.size();
  }

 private:
  ImageFileBytes& file_;
  std::size_t used_ = 0;
};

}  // namespace

ImageFileBytes formatImage(const ProgramImage& image) {
  ImageFileBytes file;
  ImageWriter writer(file);
  for (const std::uint8_t code : image.codes) {
    for (int bit = 0; bit < 8; ++bit) {
      writer.line(((code >> bit) & 1) != 0 ? "1\r\n" : "0\r\n");
    }
  }
  for (const ClockSelection line : ClockLines) {
    writer.line(image.settings.clockSelection == line ? "#TRUE#\r\n" : "#FALSE#\r\n");
  }
  writer.line(beepLineTexts[image.settings.beepEnabled ? 1 : 0]);
  return file;
}

}  // namespace rezaro
