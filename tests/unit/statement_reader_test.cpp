/*
 * Feeds sources through testing::MemorySource into readStatement. The reader folds letters to
 * upper case, drops separators and comments, and returns NOP for a rejected line and at the end of
 * input. The tests compare each call's text and the diagnostics it printed. skipUntil is checked
 * for what it leaves unread, and the byte class helpers are checked against plain ranges for every
 * byte, given both as unsigned and as signed char values.
 */
#include "source/statement_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/byte_classes.h"
#include "source/source_stream.h"
#include "support/captured_console.h"
#include "support/memory_source.h"
#include "support/shift_jis.h"

namespace rezaro {
namespace {

const std::string DoubleByte = "エラー：２バイト文字が存在  ";
const std::string Invalid = "エラー：不正な命令  ";

struct ReaderCase {
  const char* name;
  std::string source;
  std::vector<std::string> statements;  // the texts of successive calls
  std::string messages;                 // what the calls printed, as UTF-8
};

// A statement holds at most nine alphanumerics: ABCDEFGHI passes, while a tenth gives Invalid and
// NOP. After that the reader resumes on the next line, even after a megabyte of letters. Bytes
// outside A–Z, a–z and 0–9 that are not Shift_JIS lead bytes act as separators, so "I\xB1N\0A..."
// reads as INA. A lead byte is accepted only inside a comment. 0x1A mid-line keeps "OU", and every
// call after the end gives NOP.
const ReaderCase ReaderCases[] = {
    {"empty source", "", {"NOP", "NOP"}, ""},
    {"ctrl-z first",
     "\x1A"
     "MOVA0001\n",
     {"NOP"},
     ""},
    {"separators joined", "mov a, 0011 ; load\nINA\n", {"MOVA0011", "INA", "NOP"}, ""},
    {"blank and comment lines take no statement",
     "\n  \t \n; comment\n \t; another\r\nOUTB\n",
     {"OUTB", "NOP"},
     ""},
    {"last line without line feed", "INA\nJMP1111", {"INA", "JMP1111", "NOP"}, ""},
    {"nine characters", "ABCDEFGHI\nINA\n", {"ABCDEFGHI", "INA"}, ""},
    {"tenth character rejects the line", "ABCDE FGHIJ ; X\nINA\n", {"NOP", "INA"}, Invalid},
    {"two statements on one line run together", "INA INB\n", {"INAINB"}, ""},
    {"double byte in the comment passes",
     "INA ; \x83\x65\x83\x58\x83\x67\nINB\n",
     {"INA", "INB"},
     ""},
    {"double byte behind a statement rejects the line",
     "INA \x82\xa0\nINB\n",
     {"NOP", "INB"},
     DoubleByte},
    {"single-byte katakana, NUL and high bytes are separators",
     std::string("I\xB1N\0A\x80\xA0\xFD\xFE\xFF\n", 11),
     {"INA"},
     ""},
    {"lone carriage returns are invisible", "IN\rA\r\rINB\n", {"INAINB"}, ""},
    {"ctrl-z mid line keeps the letters before it",
     "INA\nOU\x1ATB\nINB\n",
     {"INA", "OU", "NOP"},
     ""},
    {"nop in any case", "n o,P\nNOP\n", {"NOP", "NOP", "NOP"}, ""},
    {"digits and letters fold to upper case", "jmp 0101\n", {"JMP0101"}, ""},
    {"lead byte at the very end", "\x81", {"NOP", "NOP"}, DoubleByte},
    {"long line of separators", std::string(300'000, ' ') + "INA\n", {"INA", "NOP"}, ""},
    {"megabyte line of letters", std::string(1 << 20, 'a') + "\nINB\n", {"NOP", "INB"}, Invalid},
};

TEST(StatementReader, ReadsStatementsAsTheListingShowsThem) {
  for (const ReaderCase& c : ReaderCases) {
    SCOPED_TRACE(c.name);
    testing::CapturedDiagnostics captured;
    testing::MemorySource memory(c.source);
    SourceStream& source = memory.stream;
    for (const std::string& expected : c.statements) {
      StatementText text;
      // Each call takes the next statement from the same stream, so the expected texts are
      // consecutive reads.
      readStatement(text, source, captured.diagnostics);
      EXPECT_EQ(text.view(), expected);
    }
    EXPECT_EQ(captured.output.bytes(), testing::consoleBytes(c.messages));
    // Each case prints at most one message, so the error count is 1 exactly when messages is
    // non-empty.
    EXPECT_EQ(captured.diagnostics.counts.errorCount, c.messages.empty() ? 0 : 1);
  }
}

struct SkipCase {
  std::string source;
  int wanted;
  bool found;
  std::string rest;  // what the next reads deliver
};

// skipUntil consumes through the wanted byte and returns true, or stops after a line feed or at
// the end and returns false. Asking for '\n' therefore returns false ("line\nnext"), because the
// line end is met first.
const SkipCase SkipCases[] = {
    {"abc;def\n", ';', true, "def\n"},
    {"abc\n;def\n", ';', false, ";def\n"},
    {"abc", ';', false, ""},
    {"a;b@c\n", '@', true, "c\n"},
    {"line\nnext", '\n', false, "next"},
    {"@", '@', true, ""},
};

TEST(SkipUntil, ConsumesThroughTheWantedByteOrTheLineEnd) {
  for (const SkipCase& c : SkipCases) {
    testing::MemorySource memory(c.source);
    SourceStream& source = memory.stream;
    EXPECT_EQ(skipUntil(source, c.wanted), c.found) << c.source;
    std::string rest;
    for (int byte = source.readByte(); byte != SourceStream::EndOfInput; byte = source.readByte()) {
      rest += static_cast<char>(byte);
    }
    EXPECT_EQ(rest, c.rest) << c.source;
  }
}

TEST(ByteClasses, ClassifyEveryByteAsAnUnsignedValue) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool lower = byte >= 'a' && byte <= 'z';
    const bool upper = byte >= 'A' && byte <= 'Z';
    const bool digit = byte >= '0' && byte <= '9';
    // Shift_JIS lead bytes are 0x81–0x9F and 0xE0–0xFC.
    const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    EXPECT_EQ(isLowerAscii(byte), lower) << byte;
    EXPECT_EQ(isAlphaNumeric(byte), lower || upper || digit) << byte;
    EXPECT_EQ(isShiftJisLeadByte(byte), lead) << byte;
    EXPECT_EQ(toUpperAscii(byte), lower ? byte - 0x20 : byte) << byte;
    // A signed char holding the same byte is classified alike.
    const int asSignedChar = byte >= 128 ? byte - 256 : byte;
    EXPECT_EQ(isShiftJisLeadByte(asSignedChar), lead) << byte;
    EXPECT_EQ(toUpperAscii(asSignedChar), toUpperAscii(byte)) << byte;
  }
}

}  // namespace
}  // namespace rezaro
