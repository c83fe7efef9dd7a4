#include "image/image_reader.h"

#include <optional>

namespace rezaro {

namespace {

constexpr std::uint32_t BitLines = 128;
constexpr std::uint32_t FirstClockLine = BitLines + 1;
constexpr std::uint32_t LastClockLine = BitLines + 3;
constexpr std::uint32_t BeepLine = BitLines + 4;

// The clock lines 129 to 131 stand for these settings, in this order.
constexpr ClockSelection ClockOfLine[] = {ClockSelection::Clock1, ClockSelection::Clock10,
                                          ClockSelection::None};

struct Line {
  std::string_view text;  // without its line end
  bool ended = false;
};

// Hands out the lines one by one; a CR right before the LF belongs to the
// line end, as does a CR that the file ends on.
class Lines {
 public:
  explicit Lines(std::string_view bytes) : rest_(bytes) {}

  [[nodiscard]] bool empty() const { return rest_.empty(); }

  Line next() {
    const std::size_t feed = rest_.find('\n');
    Line line{rest_.substr(0, feed), feed != std::string_view::npos};
    rest_.remove_prefix(line.ended ? feed + 1 : rest_.size());
    if (line.text.ends_with('\r')) {
      line.text.remove_suffix(1);
    }
    return line;
  }

 private:
  std::string_view rest_;
};

// What a line holds: one of its two texts, or nothing to take. A text with a
// blank or a CR behind it is a value whose line did not end there.
struct LineValue {
  std::optional<bool> value;
  bool endMissing = false;

  // `problem` when the line holds neither text.
  [[nodiscard]] std::optional<ImageProblem> problemOr(ImageProblem problem) const {
    if (value) {
      return std::nullopt;
    }
    return endMissing ? ImageProblem::LineEndMissing : problem;
  }
};

bool valueThenBlank(std::string_view text, std::string_view value) {
  return text.size() > value.size() && text.starts_with(value) &&
         std::string_view(" \t\r").find(text[value.size()]) != std::string_view::npos;
}

LineValue lineValue(std::string_view text, std::string_view no, std::string_view yes) {
  if (text == no || text == yes) {
    return {text == yes};
  }
  return {std::nullopt, valueThenBlank(text, no) || valueThenBlank(text, yes)};
}

LineValue digitValue(std::string_view text) { return lineValue(text, "0", "1"); }

class Reader {
 public:
  explicit Reader(std::string_view bytes) : lines_(bytes) {}

  std::variant<ProgramImage, ImageError> read() {
    for (std::uint32_t number = 1; number <= BeepLine; ++number) {
      if (lines_.empty()) {
        return ImageError{ImageProblem::LineMissing, number};
      }
      const Line line = lines_.next();
      if (const std::optional<ImageProblem> problem = take(number, line.text)) {
        return ImageError{*problem, number};
      }
      if (!line.ended) {
        return ImageError{ImageProblem::LineEndMissing, number};
      }
    }
    if (!lines_.empty()) {
      return ImageError{ImageProblem::ExtraLine, BeepLine + 1};
    }
    return image_;
  }

 private:
  // Takes line `number` into the image, or says what was wrong with it.
  std::optional<ImageProblem> take(std::uint32_t number, std::string_view text) {
    if (number <= BitLines) {
      return takeBit(number - 1, text);
    }
    if (number <= LastClockLine) {
      return takeClock(number - FirstClockLine, text);
    }
    const LineValue beep = digitValue(text);
    if (!beep.value) {
      return beep.problemOr(ImageProblem::BeepExpected);
    }
    image_.settings.beepEnabled = *beep.value;
    return std::nullopt;
  }

  // Line 8 s + b + 1 holds bit b of slot s.
  std::optional<ImageProblem> takeBit(std::uint32_t index, std::string_view text) {
    const LineValue bit = digitValue(text);
    if (!bit.value) {
      return bit.problemOr(ImageProblem::BitExpected);
    }
    if (*bit.value) {
      image_.codes[index / 8] |= static_cast<std::uint8_t>(1U << (index % 8));
    }
    return std::nullopt;
  }

  std::optional<ImageProblem> takeClock(std::uint32_t index, std::string_view text) {
    const LineValue marked = lineValue(text, "#FALSE#", "#TRUE#");
    if (!marked.value) {
      return marked.problemOr(ImageProblem::ClockLineExpected);
    }
    if (*marked.value) {
      if (clockChosen_) {
        return ImageProblem::SecondClock;
      }
      clockChosen_ = true;
      image_.settings.clockSelection = ClockOfLine[index];
    }
    if (index == 2 && !clockChosen_) {
      return ImageProblem::NoClock;
    }
    return std::nullopt;
  }

  Lines lines_;
  ProgramImage image_;
  bool clockChosen_ = false;
};

}  // namespace

std::variant<ProgramImage, ImageError> readImage(std::string_view bytes) {
  if (bytes.size() > ImageFileLimit) {
    return ImageError{ImageProblem::TooLong, 0};
  }
  return Reader(bytes).read();
}

}  // namespace rezaro
