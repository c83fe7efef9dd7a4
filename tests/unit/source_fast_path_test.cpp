// The reader scans its buffer directly to pass runs of separators, blank lines
// and comments. These tests hold it, on files and in memory, against a plain
// byte-by-byte reader written here from the reading rules alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/diagnostics.h"
#include "platform/system_host.h"
#include "source/host_source.h"
#include "source/source_stream.h"
#include "source/statement_reader.h"
#include "support/captured_console.h"
#include "support/expected_texts.h"
#include "support/memory_source.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

constexpr std::size_t Chunk = SourceStream::BufferSize;

// --- the reference: every rule applied to one byte at a time

class ReferenceStream {
 public:
  explicit ReferenceStream(std::string_view bytes) : bytes_(bytes) {}

  int readByte() {
    while (position_ < bytes_.size()) {
      const auto byte = static_cast<unsigned char>(bytes_[position_++]);
      if (byte == 0x1A) {
        position_ = bytes_.size();
      } else if (byte != '\r') {
        lineFeeds_ += byte == '\n' ? 1U : 0U;
        return byte;
      }
    }
    atEnd_ = true;
    return -1;
  }

  [[nodiscard]] bool atEnd() const { return atEnd_; }
  [[nodiscard]] std::uint64_t lineNumber() const { return lineFeeds_ + 1; }

  void rewind() {
    position_ = 0;
    atEnd_ = false;
    lineFeeds_ = 0;
  }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
  bool atEnd_ = false;
  std::uint64_t lineFeeds_ = 0;
};

bool referenceSkipUntil(ReferenceStream& source, int wanted) {
  while (!source.atEnd()) {
    const int byte = source.readByte();
    if (byte == '\n') {
      return false;
    }
    if (byte == wanted) {
      return true;
    }
  }
  return false;
}

enum class Error { None, DoubleByte, TooLong };

struct ReferenceStatement {
  std::string text;
  Error error = Error::None;
  std::uint64_t line = 0;  // where its first letter, digit or lead byte stood
};

ReferenceStatement referenceReadStatement(ReferenceStream& source) {
  std::string text;
  std::uint64_t line = 0;
  while (!source.atEnd()) {
    int byte = source.readByte();
    if (byte >= 'a' && byte <= 'z') {
      byte -= 0x20;
    }
    const bool leadByte = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    const bool alphaNumeric = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z');
    if (text.empty() && (leadByte || alphaNumeric)) {
      line = source.lineNumber();
    }
    if (leadByte) {
      referenceSkipUntil(source, '\n');
      return {"NOP", Error::DoubleByte, line};
    }
    if (byte == ';' || byte == '\n') {
      if (byte == ';') {
        referenceSkipUntil(source, '\n');
      }
      if (!text.empty()) {
        return {text, Error::None, line};
      }
    } else if (alphaNumeric) {
      text += static_cast<char>(byte);
    }
    if (text.size() == 10) {
      referenceSkipUntil(source, '\n');
      return {"NOP", Error::TooLong, line};
    }
  }
  return {text.empty() ? "NOP" : text, Error::None, line};
}

// --- what a caller sees, step by step

// One observation: a result and whether the end of the input was met.
struct Step {
  std::string what;
  bool atEnd = false;

  bool operator==(const Step&) const = default;
};

void PrintTo(const Step& step, std::ostream* out) {
  *out << '{';
  for (const char character : step.what) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte >= 0x20 && byte < 0x7F) {
      *out << byte;
    } else {
      *out << "\\x" << std::hex << int{byte} << std::dec;
    }
  }
  *out << (step.atEnd ? ", at end}" : "}");
}

// What the assembler prints for each kind of rejected statement, taken from
// the reader itself on inputs whose error is beyond doubt.
std::string printedFor(std::string_view source) {
  testing::CapturedDiagnostics captured;
  testing::MemorySource memory(source);
  StatementText text;
  readStatement(text, memory.stream, captured.diagnostics);
  return captured.output.take();
}

// A statement as the caller sees it: the text, what was printed, how many
// errors were counted and the line it was read from.
std::string seen(std::string_view text, std::string_view printed, int errors, std::uint64_t line) {
  return std::string(text) + " [" + std::string(printed) + "] " + std::to_string(errors) +
         " line " + std::to_string(line);
}

std::string describe(const ReferenceStatement& statement) {
  static const std::string doubleByte = printedFor("\x82\xA0\n");
  static const std::string tooLong = printedFor("ABCDEFGHIJ\n");
  switch (statement.error) {
    case Error::DoubleByte:
      return seen(statement.text, doubleByte, 1, statement.line);
    case Error::TooLong:
      return seen(statement.text, tooLong, 1, statement.line);
    case Error::None:
      break;
  }
  return seen(statement.text, "", 0, statement.line);
}

// The directive scan's two skips, a rewind, then statements up to two past
// the end, but no more than `limit` in all should a reader never end.
template <typename Stream, typename SkipUntil, typename ReadStatement>
std::vector<Step> transcript(Stream& source, std::size_t limit, SkipUntil skipUntilIn,
                             ReadStatement read) {
  std::vector<Step> steps;
  const bool semicolon = skipUntilIn(source, ';');
  steps.push_back({semicolon ? "; found" : "; not found", source.atEnd()});
  if (semicolon) {
    steps.push_back({skipUntilIn(source, '@') ? "@ found" : "@ not found", source.atEnd()});
  }
  source.rewind();
  steps.push_back({"rewound", source.atEnd()});
  int pastEnd = 0;
  while (pastEnd < 2 && steps.size() < limit) {
    steps.push_back({read(source), source.atEnd()});
    pastEnd += source.atEnd() ? 1 : 0;
  }
  return steps;
}

std::vector<Step> referenceTranscript(std::string_view bytes) {
  ReferenceStream source(bytes);
  return transcript(source, bytes.size() + 8, referenceSkipUntil, [](ReferenceStream& stream) {
    return describe(referenceReadStatement(stream));
  });
}

std::vector<Step> realTranscript(SourceStream& source, std::size_t limit) {
  testing::CapturedDiagnostics captured;
  const DiagnosticCounts& counts = captured.diagnostics.counts;
  return transcript(source, limit, skipUntil, [&](SourceStream& stream) {
    StatementText text;
    const auto errorsBefore = counts.errorCount;
    readStatement(text, stream, captured.diagnostics);
    return seen(text.view(), captured.output.take(), counts.errorCount - errorsBefore, text.line);
  });
}

// Bytes as readByte() delivers them, at most `limit`, and whether the
// indication was set before each read: only the read that meets the end may.
std::string delivered(SourceStream& source, std::size_t limit) {
  std::string bytes;
  while (bytes.size() <= limit) {
    if (source.atEnd()) {
      ADD_FAILURE() << "end indication set after " << bytes.size() << " bytes, before the end";
      return bytes;
    }
    const int byte = source.readByte();
    if (byte == SourceStream::EndOfInput) {
      EXPECT_TRUE(source.atEnd());
      EXPECT_EQ(source.readByte(), SourceStream::EndOfInput);
      EXPECT_TRUE(source.atEnd());
      return bytes;
    }
    bytes += static_cast<char>(byte);
  }
  ADD_FAILURE() << "more bytes delivered than the input holds";
  return bytes;
}

// Where two byte strings part, for a readable failure on long inputs.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) {
    return ::testing::AssertionSuccess();
  }
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
    ++at;
  }
  return ::testing::AssertionFailure() << "bytes differ from offset " << at << " of "
                                       << expected.size() << " (got " << actual.size() << ")";
}

std::string referenceDelivered(std::string_view bytes) {
  ReferenceStream source(bytes);
  std::string result;
  for (int byte = source.readByte(); byte != -1; byte = source.readByte()) {
    result += static_cast<char>(byte);
  }
  return result;
}

// Holds the real reader to the reference on `bytes`, in memory and from a
// file, and reading everything twice, the second time after a rewind.
void expectSameAsReference(const std::string& bytes) {
  const auto expected = referenceTranscript(bytes);
  const auto expectedBytes = referenceDelivered(bytes);
  testing::MemorySource inMemory(bytes);
  SourceStream& memory = inMemory.stream;
  testing::TempFolder folder;
  folder.write("source.asm", bytes);
  SystemHost system;
  HostSource fromFileFile(system);
  SourceStream fromFile(fromFileFile);
  ASSERT_TRUE(fromFileFile.open((folder / "source.asm").string().c_str()));
  for (SourceStream* source : {&memory, &fromFile}) {
    const char* where = source == &memory ? "in memory" : "from a file";
    EXPECT_EQ(realTranscript(*source, expected.size() + 1), expected) << where;
    EXPECT_FALSE(source->readFailed()) << where;
    source->rewind();
    EXPECT_TRUE(sameBytes(delivered(*source, bytes.size()), expectedBytes)) << where;
    source->rewind();
    EXPECT_FALSE(source->atEnd()) << where;
    EXPECT_TRUE(sameBytes(delivered(*source, bytes.size()), expectedBytes)) << where << ", again";
  }
}

// `piece` over and over, cut to `size` bytes.
std::string filled(std::string_view piece, std::size_t size) {
  std::string bytes = testing::repeated(piece, size / piece.size() + 1);
  bytes.resize(size);
  return bytes;
}

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string bytes;
  for (const std::string_view part : parts) {
    bytes += part;
  }
  return bytes;
}

// `text` placed so that its byte at `offset` stands at `position` in the file,
// behind blanks (or whatever `filler` is).
std::string at(std::size_t position, std::string_view text, std::size_t offset = 0,
               std::string_view filler = " ") {
  return filled(filler, position - offset) + std::string(text);
}

struct TrickyCase {
  const char* name;
  std::string bytes;
};

std::vector<TrickyCase> trickyCases() {
  using namespace std::string_literals;
  return {
      {"empty", ""},
      {"Ctrl-Z first",
       "\x1A"
       "MOVA0001\n"},
      {"statement with separators and comment", "mov a, 0011 ; load\nina\n"},
      {"blank lines and comment lines", " \t \n\n;x\n \t;y\n\t\tINA\n"},
      {"last line without line feed", "\n  \t inb"},
      {"nine and ten characters", "ABCDEFGHI\nABCDEFGHIJK;rest\nINA\n"},
      {"two statements run together", "INA INB\n"},
      {"lead byte behind statement", "INA \x81\x40; x\nINB\n"},
      {"lead byte in comment", "INA ;\x81\x40\xE0\xFC\nINB\n"},
      {"dropped bytes",
       "I\x80N\xA0"
       "A\xDF\xFD\xFE\xFF"s +
           "\0B\n"s},
      {"CR everywhere", "\r\rI\rN\rA\r\r\n\r\r\n\r;\r\n\rINB\r"},
      {"lone CR does not end a line", "INA\rINB\n"},
      {"Ctrl-Z inside a line",
       "  MOVA\x1A"
       "0001\nINB\n"},
      {"Ctrl-Z in a comment", "INA ;x\x1A\nINB\n"},
      {"directive then statement", "INA ; @CLOCK=10\n"},
      {"nop in any case", " n o\tP \n"},
      {"only separators, no line feed", " \t \t "},
      {"separators then lead byte", "\t \t \x9F\nINA\n"},
      {"ten digits behind separators", "   1 2 3 4 5 6 7 8 9 0 1\nINA"},
      {"blank run across the buffer end", concat({at(Chunk - 3, "INA\n"), at(Chunk, "INB\n")})},
      {"blank lines across the buffer end", concat({filled(" \t\n", 3 * Chunk + 5), "OUTB\n"})},
      {"CR at the buffer end", at(Chunk - 1, "\rINA\r\n")},
      {"CR in a statement at the buffer end", at(Chunk - 1, "IN\rA\n")},
      {"line feed at the buffer end", at(Chunk - 1, "\nINA\n", 0, "\t")},
      {"Ctrl-Z right behind the buffer", at(Chunk,
                                            "\x1A"
                                            "INA\n")},
      {"Ctrl-Z in the second chunk", at(Chunk + 7, "INA\x1AINB\n")},
      {"statement split by the buffer end", at(Chunk - 2, "MOVA 0001\nINA\n")},
      {"lead byte at the buffer end", at(Chunk - 1, "\x81\x40\nINA\n")},
      {"comment longer than the buffer", concat({";", filled("comment ", 3 * Chunk), "\nINA\n"})},
      {"statement line longer than the buffer",
       concat({"INA", filled(" ,\t", 2 * Chunk), "INB\nOUTB"})},
      {"too long, rest longer than the buffer",
       concat({"ABCDEFGHIJ", filled("K", 2 * Chunk), "\nINA"})},
      {"first line without ';' longer than the buffer",
       concat({filled("@ab", 2 * Chunk), "\nINA\n"})},
      {"'@' far behind ';' on the first line",
       concat({";", filled(" ", Chunk), "@CLOCK=1\nINA\n"})},
      {"seventeen statements behind blanks",
       concat({filled(" \t\r\n", Chunk), filled(concat({"INA\n", filled(" ", 5000)}), 17 * 5004)})},
  };
}

TEST(SourceFastPath, MatchesTheByteByByteReaderOnTrickyInputs) {
  for (const auto& tricky : trickyCases()) {
    SCOPED_TRACE(tricky.name);
    expectSameAsReference(tricky.bytes);
  }
}

// Bytes drawn from what matters to the reader, in runs long and short, so
// that every kind of byte lands on a buffer boundary sooner or later.
std::string randomSource(std::mt19937& random) {
  static const std::string_view pieces[] = {
      " ",    "\t",       " \t  \t",  "\n",   "\r",       "\r\n",
      ";",    "@",        ",",        "A",    "m",        "0",
      "1",    "CLOCK=10", "MOVA0001", "\x81", "\x9F\x40", "\xE0",
      "\xFC", "\x80",     "\xA0",     "\xDF", "\xFF",     std::string_view("\0", 1),
      "\x1A"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  std::string bytes;
  const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 3 * Chunk)(random);
  while (bytes.size() < size) {
    std::string_view piece = pieces[pick(random)];
    if (piece == "\x1A" && percent(random) < 95) {
      continue;  // rare, or little would be read past the first one
    }
    const int roll = percent(random);
    const std::size_t times = roll < 90 ? 1 : roll < 98 ? 50 : 20000;
    for (std::size_t i = 0; i < times; ++i) {
      bytes += piece;
    }
  }
  return bytes;
}

TEST(SourceFastPath, MatchesTheByteByByteReaderOnRandomInputs) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 150; ++round) {
    const std::string bytes = randomSource(random);
    SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(bytes.size()) + " bytes");
    expectSameAsReference(bytes);
    if (::testing::Test::HasFailure()) {
      break;  // one failing input tells enough
    }
  }
}

#ifdef __linux__
// A file whose every read fails: the process's own memory at address 0. The
// failure is met in the first chunk, so a rewind does not forget it.
TEST(SourceFastPath, FailedReadEndsTheInputForTheReaderToo) {
  testing::CapturedDiagnostics captured;
  Diagnostics& diagnostics = captured.diagnostics;
  SystemHost system;
  HostSource sourceFile(system);
  SourceStream source(sourceFile);
  ASSERT_TRUE(sourceFile.open("/proc/self/mem"));
  StatementText text;
  readStatement(text, source, diagnostics);
  EXPECT_EQ(text.view(), "NOP");
  EXPECT_TRUE(source.atEnd());
  EXPECT_TRUE(source.readFailed());
  readStatement(text, source, diagnostics);
  EXPECT_TRUE(source.readFailed());
  source.rewind();
  EXPECT_FALSE(source.atEnd());
  EXPECT_TRUE(source.readFailed());
  EXPECT_FALSE(skipUntil(source, ';'));
  EXPECT_TRUE(source.atEnd());
  EXPECT_TRUE(source.readFailed());
  EXPECT_EQ(diagnostics.counts.errorCount, 0);
}
#endif

}  // namespace
}  // namespace rezaro
