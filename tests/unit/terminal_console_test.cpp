#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostics/console.h"
#include "diagnostics/console_style.h"
#include "diagnostics/diagnostics.h"
#include "diagnostics/messages.h"
#include "support/shift_jis.h"

namespace rezaro {
namespace {

struct StyleCase {
  const char* what;
  TerminalFacts facts;
  ConsoleStyle expected;
};

TEST(ConsoleStyle, ChoosesFromTerminalCharacterSetAndEnvironment) {
  const StyleCase cases[] = {
      {"redirected, whatever the locale says", {false, "UTF-8", true, nullptr, "xterm"}, {}},
      {"UTF-8 terminal", {true, "UTF-8", true, nullptr, "xterm"}, {true, true, true, true}},
      {"codeset spelt utf8", {true, "utf8", true, nullptr, nullptr}, {true, true, true, true}},
      {"C locale terminal",
       {true, "ANSI_X3.4-1968", true, nullptr, "xterm"},
       {false, false, true, true}},
      {"Shift_JIS terminal",
       {true, "SHIFT_JIS", true, nullptr, "xterm"},
       {false, false, true, true}},
      {"NO_COLOR set", {true, "UTF-8", true, "1", "xterm"}, {true, false, true, true}},
      {"NO_COLOR empty", {true, "UTF-8", true, "", "xterm"}, {true, true, true, true}},
      {"TERM=dumb", {true, "UTF-8", true, nullptr, "dumb"}, {true, false, true, true}},
      {"console without SGR", {true, "UTF-8", false, nullptr, nullptr}, {true, false, true, true}},
      // A locale that is set but not installed: its name tells the character set.
      {"uninstalled en_US.UTF-8",
       {true, "", true, nullptr, "xterm", "en_US.UTF-8"},
       {true, true, true, true}},
      {"uninstalled, utf8 in any case",
       {true, "", true, nullptr, "xterm", "de_DE.Utf8@euro"},
       {true, true, true, true}},
      {"uninstalled ja_JP.SJIS",
       {true, "", true, nullptr, "xterm", "ja_JP.SJIS"},
       {false, false, true, true}},
      {"uninstalled, no character set named",
       {true, "", true, nullptr, "xterm", "no_SUCH"},
       {false, false, true, true}},
      {"uninstalled, UTF-8 as the territory",
       {true, "", true, nullptr, "xterm", "UTF-8"},
       {false, false, true, true}},
  };
  for (const StyleCase& c : cases) {
    const ConsoleStyle style = chooseConsoleStyle(c.facts);
    EXPECT_EQ(style.readableTexts, c.expected.readableTexts) << c.what;
    EXPECT_EQ(style.colour, c.expected.colour) << c.what;
    EXPECT_EQ(style.immediate, c.expected.immediate) << c.what;
    EXPECT_EQ(style.quotedNames, c.expected.quotedNames) << c.what;
  }
}

// A sink for a console of a given style that records each write, and marks
// the names it is given, as a host that keeps names in another form would.
class StyledSink final : public ConsoleSink {
 public:
  explicit StyledSink(ConsoleStyle given) : style(given) {}
  void write(const char* bytes, std::size_t size) override { writes.emplace_back(bytes, size); }
  std::size_t encodeName(std::string_view& name, char* out, std::size_t room) override {
    const std::size_t size = ConsoleSink::encodeName(name, out + 1, room - 2);
    out[0] = '<';
    out[size + 1] = '>';
    return size + 2;
  }
  [[nodiscard]] std::string joined() const {
    std::string all;
    for (const std::string& piece : writes) {
      all += piece;
    }
    return all;
  }
  std::vector<std::string> writes;
  ConsoleStyle style;
};

// Prints one of each kind of text: an error and a warning in a listing entry,
// a file-level error with a name, and the two summaries.
void printEveryKind(Console& console) {
  Diagnostics diagnostics{console, {}};
  console.printFormatted(messages::slotPrefix, 3);
  reportWarning(diagnostics, messages::nonRegularOperand);
  reportError(diagnostics, messages::extraStatement);
  console.print(messages::lineFeed);
  console.printFormatted(messages::errorTotal, 1);
  console.printFormatted(messages::warningTotal, 1);
  console.print(messages::assemblySucceeded);
  console.print(messages::outputNameNotDerived);
  console.printWithText(messages::outputNotCreated, "a.zir");
}

TEST(TerminalConsole, ColoursEachKindInsideItsLineAndKeepsTheLayout) {
  StyledSink sink({true, true, false});
  {
    Console console(sink, sink.style);
    printEveryKind(console);
  }
  EXPECT_EQ(sink.joined(),
            "\r\n 3行目... \x1b[33m警告：非正規命令（非正規のオペランド）\x1b[0m\r\n          "
            "\x1b[1;31mエラー：16行目が存在\x1b[0m  \r\n"
            "\x1b[31m1個のエラー\x1b[0m（1個の警告）\x1b[32mアセンブル成功\x1b[0m"
            "\r\n\x1b[1;31mエラー：出力先ファイル名を自動設定できませんでした.\x1b[0m\r\n\r\n"
            "\x1b[1;31mエラー：出力先ファイル <a.zir> を作成またはオープンできませんでした．"
            "\x1b[0m\r\n\r\n");
  EXPECT_EQ(sink.writes.size(), 1U) << "buffered unless the style says otherwise";
}

TEST(TerminalConsole, WithoutColourIsTheTextAloneAndRedirectedIsShiftJis) {
  StyledSink readable({true, false, true});
  StyledSink redirected({});
  for (StyledSink* sink : {&readable, &redirected}) {
    Console console(*sink, sink->style);
    printEveryKind(console);
  }
  const std::string text =
      "\n 3行目... 警告：非正規命令（非正規のオペランド）\n          エラー：16行目が存在  \n"
      "1個のエラー（1個の警告）アセンブル成功\nエラー：出力先ファイル名を自動設定できませんでした."
      "\n\nエラー：出力先ファイル <a.zir> を作成またはオープンできませんでした．\n\n";
  std::string crLf;
  for (const char c : text) {
    crLf += c == '\n' ? "\r\n" : std::string(1, c);
  }
  EXPECT_EQ(readable.joined(), crLf);
  EXPECT_EQ(readable.writes.size(), 9U) << "one write for each print on a terminal";
  EXPECT_EQ(redirected.joined(), testing::consoleBytes(text));
}

// A name cannot end the error's colour or reach the terminal raw; redirected
// output still carries it byte for byte.
TEST(TerminalConsole, NamesAreQuotedOnATerminalOnly) {
  const std::string name = "a\x1b[0m\nb";
  StyledSink terminal({true, true, true, true});
  StyledSink redirected({});
  for (StyledSink* sink : {&terminal, &redirected}) {
    Console console(*sink, sink->style);
    console.printWithText(messages::outputNotCreated, name);
  }
  EXPECT_EQ(terminal.joined(),
            "\x1b[1;31mエラー：出力先ファイル <'a'$'\\033''[0m'$'\\n''b'> "
            "を作成またはオープンできませんでした．\x1b[0m\r\n\r\n");
  EXPECT_EQ(redirected.joined(),
            testing::consoleBytes("エラー：出力先ファイル <" + name +
                                  "> を作成またはオープンできませんでした．\n\n"));
}

}  // namespace
}  // namespace rezaro
