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

constexpr Entry Texts[] = {
#define REZARO_RUNNER_TEXT(name, bytes, japanese, english) \
  {#name, {{bytes, sizeof(bytes) - 1}, japanese, english}},
#include "runner/runner_texts.def"
#undef REZARO_RUNNER_TEXT
};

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
    for (const char c : entry.text.english) {
      EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << entry.name;
    }
  }
}

// A sink that shows names in brackets, as a host with its own form of names.
class BracketingSink final : public ConsoleSink {
 public:
  void write(const char* bytes, std::size_t size) override { bytes_.append(bytes, size); }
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
    UserLanguage language;
    bool readable;
    std::string expected;
  } cases[] = {
      {UserLanguage::English, false, "rezaro-run: [a][.][z] cannot be opened\r\n"},
      {UserLanguage::English, true, "rezaro-run: [a][.][z] cannot be opened\r\n"},
      {UserLanguage::Japanese, true, "rezaro-run: [a][.][z] を開けません\r\n"},
      {UserLanguage::Japanese, false,
       testing::consoleBytes("rezaro-run: [a][.][z] を開けません\n")},
  };
  for (const auto& c : cases) {
    BracketingSink sink;
    {
      OutputBuffer output(sink, false);
      TextPrinter(output, c.language, c.readable)
          .print(runner_texts::fileNotOpened, {{"a.z", true}});
    }
    EXPECT_EQ(sink.bytes_, c.expected);
  }
  BracketingSink sink;
  {
    OutputBuffer output(sink, false);
    TextPrinter printer(output, UserLanguage::English, false);
    printer.print(runner_texts::badValue,
                  {{"--show", true}, {"x", true}, {printer.form(runner_texts::showForm)}});
  }
  EXPECT_EQ(sink.bytes_, "rezaro-run: [-][-][s][h][o][w] \"[x]\": expected all or final\r\n");
}

}  // namespace
}  // namespace rezaro
