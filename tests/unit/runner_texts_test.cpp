/*
 * Checks the runner's message texts and how they are printed. Every entry from the two .def tables
 * must have Shift_JIS bytes that decode to its Japanese text, and the same number of %s slots in
 * both languages. TextPrinter is driven through a sink that brackets each name character,
 * shownTitle adapts a title to a report's character set, and describeImageError words each
 * image-file problem.
 */
#include "runner/runner_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "support/shift_jis.h"

namespace rezaro {
namespace {

struct Entry {
  const char* name;
  RunnerText text;
};

// Expands each REZARO_RUNNER_TEXT line of both .def files into an entry named by its identifier.
// sizeof(bytes) - 1 leaves out the literal's terminating null, so the byte view holds only the
// message.
constexpr Entry Texts[] = {
#define REZARO_RUNNER_TEXT(name, bytes, japanese, english) \
  {#name, {{bytes, sizeof(bytes) - 1}, japanese, english}},
#include "runner/check_texts.def"
#include "runner/runner_texts.def"
#undef REZARO_RUNNER_TEXT
};

// Counts non-overlapping "%s" by resuming the search two past each hit, so "%s%s" counts 2.
std::size_t placeholderCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("%s"); at != std::string_view::npos;
       at = text.find("%s", at + 2)) {
    ++count;
  }
  return count;
}

// A mistyped byte would show a wrong character on every Japanese console, and
// a missing "%s" would drop what a message names in one of the languages.
TEST(RunnerTexts, JapaneseBytesDecodeToTheTextAndBothLanguagesNameTheSame) {
  for (const Entry& entry : Texts) {
    EXPECT_EQ(testing::fromShiftJis(entry.text.shiftJis), entry.text.japanese) << entry.name;
    EXPECT_EQ(placeholderCount(entry.text.japanese), placeholderCount(entry.text.english))
        << entry.name;
    // English text is held to printable ASCII plus line feed.
    for (const char c : entry.text.english) {
      EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << entry.name;
    }
  }
}

// A sink that shows names in brackets, as a host with its own form of names.
class BracketingSink final : public ConsoleSink {
 public:
  void write(const char* bytes, std::size_t size) override { bytes_.append(bytes, size); }
  // Writes three bytes for one name character and removes that character from the view, so each
  // character comes out bracketed, as "[a][.][z]" shows. It writes three bytes whatever room is
  // passed.
  std::size_t encodeName(std::string_view& name, char* out, std::size_t /*room*/) override {
    out[0] = '[';
    out[1] = name[0];
    out[2] = ']';
    name.remove_prefix(1);
    return 3;
  }
  std::string bytes_;
};

TEST(RunnerTexts, PrinterChoosesTheFormAndFillsNamesThroughTheSink) {
  const struct {
    TextForm form;
    std::string expected;
  } cases[] = {
      {TextForm::English, "rezaro-run: [a][.][z] cannot be opened\r\n"},
      {TextForm::Japanese, "rezaro-run: [a][.][z] を開けません\r\n"},
      {TextForm::ShiftJis, testing::consoleBytes("rezaro-run: [a][.][z] を開けません\n")},
  };
  for (const auto& c : cases) {
    BracketingSink sink;
    {
      OutputBuffer output(sink, false);
      // The true flag marks the argument as a name, so it passes through encodeName; the unmarked
      // showForm text below comes out without brackets.
      TextPrinter(output, c.form).print(runner_texts::fileNotOpened, {{"a.z", true}});
    }
    EXPECT_EQ(sink.bytes_, c.expected);
  }
  BracketingSink sink;
  {
    OutputBuffer output(sink, false);
    TextPrinter printer(output, TextForm::English);
    // printer.form yields the showForm text in the printer's own language.
    printer.print(runner_texts::badValue,
                  {{"--show", true}, {"x", true}, {printer.form(runner_texts::showForm)}});
  }
  EXPECT_EQ(sink.bytes_, "rezaro-run: [-][-][s][h][o][w] \"[x]\": expected all or final\r\n");
}

// Each problem says what belonged where the image went wrong; a bit line also
// names the slot and the bit it holds.
// A title in the other set is converted; what the set lacks, and what forms
// no character, is escaped.
TEST(RunnerTexts, TitlesAreShownInTheReportsSet) {
  // Shift_JIS titles are converted to UTF-8 where the pairs are assigned, and only an unassigned
  // pair is escaped. A byte outside Shift_JIS makes the whole title escaped byte by byte in octal,
  // keeping printable ASCII, and a control character such as CR is shown as a C escape.
  const struct {
    std::string title;
    Charset charset;
    std::string shown;
  } cases[] = {
      {"lamp\r", Charset::Utf8, "lamp\\r"},
      {"ランプ①ｱ", Charset::Utf8, "ランプ①ｱ"},
      {"\x83\x89\x83\x93\x83v\x87\x40\xb1", Charset::Utf8, "ランプ①ｱ"},
      {"\x83\x89\x85\x40\xff", Charset::Utf8, "\\203\\211\\205@\\377"},  // not all Shift_JIS
      {"\x83\x89\x85\x40", Charset::Utf8, "ラ\\205@"},                   // 85 40 unassigned
      {"ランプ①ｱ", Charset::ShiftJis, "\x83\x89\x83\x93\x83v\x87\x40\xb1"},
      {"\xf0\x9f\x98\x80!\xc2\x9b\x1b", Charset::ShiftJis, "\\360\\237\\230\\200!\\302\\233\\033"},
      {"\x83\x89\x83\x93\x83v", Charset::ShiftJis, "\x83\x89\x83\x93\x83v"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownTitle(c.title, c.charset), c.shown) << c.title;
  }
}

TEST(RunnerTexts, ImageErrorsSayWhatTheLineShouldHold) {
  const struct {
    ImageError error;
    const char* english;
  } cases[] = {
      {{ImageProblem::TooLong, 0},
       "not an image file: longer than 4096 bytes (an image file has 132 lines)"},
      {{ImageProblem::BitExpected, 1}, "line 1: expected 0 or 1 (slot 0, bit 0)"},
      {{ImageProblem::BitExpected, 128}, "line 128: expected 0 or 1 (slot 15, bit 7)"},
      {{ImageProblem::BitExpected, 21}, "line 21: expected 0 or 1 (slot 2, bit 4)"},
      {{ImageProblem::ClockLineExpected, 130},
       "line 130: expected #TRUE# or #FALSE# (a clock line)"},
      {{ImageProblem::SecondClock, 131},
       "line 131: expected #FALSE#, since an earlier clock line is #TRUE#"},
      {{ImageProblem::NoClock, 131},
       "line 131: expected #TRUE#, since one of lines 129 to 131 must be #TRUE#"},
      {{ImageProblem::BeepExpected, 132}, "line 132: expected 0 or 1 (the beep line)"},
      {{ImageProblem::LineEndMissing, 132}, "line 132: expected a line end (LF or CR LF)"},
      {{ImageProblem::LineMissing, 40},
       "line 40: expected, but the file ends before it (an image file has 132 lines)"},
      {{ImageProblem::ExtraLine, 133},
       "line 133: expected the end of the file (an image file has 132 lines)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describeImageError(c.error, TextForm::English), c.english);
  }
  const ImageError bit{ImageProblem::BitExpected, 21};
  EXPECT_EQ(describeImageError(bit, TextForm::Japanese),
            "21 行目: 0 か 1 が必要です (スロット 2 のビット 4)");
  // The Shift_JIS form is the Japanese wording converted, not worded separately.
  EXPECT_EQ(describeImageError(bit, TextForm::ShiftJis),
            testing::toShiftJis(describeImageError(bit, TextForm::Japanese)));
}

}  // namespace
}  // namespace rezaro
