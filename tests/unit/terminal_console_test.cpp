#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembler/diagnostics.h"
#include "diagnostics/console.h"
#include "diagnostics/console_style.h"
#include "diagnostics/messages.h"
#include "listing/listing_printer.h"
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
      {"UTF-8 terminal", {true, "UTF-8", true, nullptr, "xterm"}, {true, true, true, true, true}},
      {"codeset spelt utf8",
       {true, "utf8", true, nullptr, nullptr},
       {true, true, true, true, true}},
      {"C locale terminal",
       {true, "ANSI_X3.4-1968", true, nullptr, "xterm"},
       {false, false, true, true}},
      {"Shift_JIS terminal",
       {true, "SHIFT_JIS", true, nullptr, "xterm"},
       {false, false, true, true}},
      {"NO_COLOR set", {true, "UTF-8", true, "1", "xterm"}, {true, false, true, true, true}},
      {"NO_COLOR empty", {true, "UTF-8", true, "", "xterm"}, {true, true, true, true, true}},
      {"TERM=dumb", {true, "UTF-8", true, nullptr, "dumb"}, {true, false, true, true, true}},
      {"console without SGR",
       {true, "UTF-8", false, nullptr, nullptr},
       {true, false, true, true, true}},
      // A locale that is set but not installed: its name tells the character set.
      {"uninstalled en_US.UTF-8",
       {true, "", true, nullptr, "xterm", "en_US.UTF-8"},
       {true, true, true, true, true}},
      {"uninstalled, utf8 in any case",
       {true, "", true, nullptr, "xterm", "de_DE.Utf8@euro"},
       {true, true, true, true, true}},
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
    EXPECT_EQ(style.sourceLines, c.expected.sourceLines) << c.what;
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
  console.printFormatted(messages::slotPrefix, 3);
  printDiagnostic(console, {MessageId::nonRegularOperand, Severity::Warning, 0, {}});
  printDiagnostic(console, {MessageId::extraStatement, Severity::Error, 0, {}});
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

// What the pass prints for entries of each shape, each followed by its source
// line: a code entry, a warning and a code entry, an error, and slot 15 with
// the error of a seventeenth statement behind it.
void printEntriesWithSourceLines(Console& console) {
  const std::string_view name = "my prog.asm";
  console.printFormatted(messages::slotPrefix, 0);
  console.printFormatted(messages::codeEntry, 0x31, "MOVA0001");
  console.printSourceLine(name, 3);
  console.printFormatted(messages::slotPrefix, 1);
  printDiagnostic(console, {MessageId::nonRegularOperand, Severity::Warning, 0, {}});
  console.printFormatted(messages::codeEntry, 0xd0, "JMPB");
  console.printSourceLine(name, 5);
  console.printFormatted(messages::slotPrefix, 2);
  printDiagnostic(console, {MessageId::undefinedMnemonic, Severity::Error, 0, {}});
  console.printSourceLine(name, 7);
  console.printFormatted(messages::slotPrefix, 15);
  console.printFormatted(messages::codeEntry, 0, "NOP");
  console.printSourceLine(name, 18);
  printDiagnostic(console, {MessageId::extraStatement, Severity::Error, 0, {}});
  console.printSourceLine(name, 4'294'967'296);  // line counts go past 32 bits
  console.print(messages::lineFeed);
}

// The source line is set off by two blanks (an error's own, or added behind a
// code entry), dimmed apart from them, and never moves what the entry holds.
TEST(TerminalConsole, SourceLinesFollowEachEntryOnAReadableTerminalOnly) {
  const struct {
    const char* what;
    ConsoleStyle style;
    std::string expected;
  } cases[] = {
      {"coloured",
       {true, true, true, true, true},
       "\r\n 0行目... 31（MOVA0001）  \x1b[2m<'my prog.asm'>:3\x1b[0m"
       "\r\n 1行目... \x1b[33m警告：非正規命令（非正規のオペランド）\x1b[0m\r\n          "
       "d0（JMPB）  \x1b[2m<'my prog.asm'>:5\x1b[0m"
       "\r\n 2行目... \x1b[1;31mエラー：未定義のニーモニック\x1b[0m  \x1b[2m<'my "
       "prog.asm'>:7\x1b[0m"
       "\r\n15行目... 00（NOP）  \x1b[2m<'my prog.asm'>:18\x1b[0m  "
       "\x1b[1;31mエラー：16行目が存在\x1b[0m  \x1b[2m<'my prog.asm'>:4294967296\x1b[0m\r\n"},
      {"without colour",
       {true, false, true, true, true},
       "\r\n 0行目... 31（MOVA0001）  <'my prog.asm'>:3"
       "\r\n 1行目... 警告：非正規命令（非正規のオペランド）\r\n          "
       "d0（JMPB）  <'my prog.asm'>:5"
       "\r\n 2行目... エラー：未定義のニーモニック  <'my prog.asm'>:7"
       "\r\n15行目... 00（NOP）  <'my prog.asm'>:18  エラー：16行目が存在  "
       "<'my prog.asm'>:4294967296\r\n"},
      {"redirected",
       {},
       testing::consoleBytes("\n 0行目... 31（MOVA0001）"
                             "\n 1行目... 警告：非正規命令（非正規のオペランド）\n          "
                             "d0（JMPB）"
                             "\n 2行目... エラー：未定義のニーモニック  "
                             "\n15行目... 00（NOP）エラー：16行目が存在  \n")},
  };
  for (const auto& c : cases) {
    StyledSink sink(c.style);
    {
      Console console(sink, sink.style);
      printEntriesWithSourceLines(console);
    }
    EXPECT_EQ(sink.joined(), c.expected) << c.what;
  }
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
