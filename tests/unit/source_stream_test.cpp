#include "platform/source_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace rezaro {
namespace {

// Everything a stream delivers from its current position to the end.
std::string drain(SourceStream& stream) {
  std::string bytes;
  for (int byte = stream.readByte(); byte != SourceStream::EndOfInput; byte = stream.readByte()) {
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

struct StreamCase {
  std::string raw;
  std::string delivered;
};

const StreamCase StreamCases[] = {
    {"", ""},
    {"MOVA0001\r\nINA\r\n", "MOVA0001\nINA\n"},
    {"A\rB\r\r\nC", "AB\nC"},
    {"AB\x1A"
     "CD\n",
     "AB"},
    {"\x1A"
     "MOVA0001\n",
     ""},
    {std::string("A\0\xFF\x80\n", 5), std::string("A\0\xFF\x80\n", 5)},
    {"\r\r\r", ""},
    {"A\r\x1A\r\nB", "A"},
};

TEST(SourceStream, DropsCarriageReturnsAndStopsAtCtrlZ) {
  testing::TempFolder folder;
  for (const StreamCase& c : StreamCases) {
    SourceStream memory;
    memory.openBytes(c.raw);
    EXPECT_EQ(drain(memory), c.delivered);

    folder.write("source.asm", c.raw);
    SourceStream file;
    ASSERT_TRUE(file.open((folder / "source.asm").c_str()));
    EXPECT_EQ(drain(file), c.delivered);
    EXPECT_FALSE(file.readFailed());
  }
}

TEST(SourceStream, EndIndicationIsSetByTheReadThatMeetsTheEndAndIsSticky) {
  SourceStream stream;
  stream.openBytes("A\r");
  EXPECT_FALSE(stream.atEnd());
  EXPECT_EQ(stream.readByte(), 'A');
  EXPECT_FALSE(stream.atEnd());
  EXPECT_EQ(stream.readByte(), SourceStream::EndOfInput);
  EXPECT_TRUE(stream.atEnd());
  EXPECT_EQ(stream.readByte(), SourceStream::EndOfInput);
  EXPECT_TRUE(stream.atEnd());
  stream.rewind();
  EXPECT_FALSE(stream.atEnd());
  EXPECT_EQ(drain(stream), "A");
}

TEST(SourceStream, SkipLineConsumesThroughTheLineFeed) {
  SourceStream stream;
  stream.openBytes("comment\r; more\nNEXT\nlast");
  EXPECT_TRUE(stream.skipLine());
  EXPECT_EQ(stream.readByte(), 'N');
  EXPECT_TRUE(stream.skipLine());
  EXPECT_FALSE(stream.atEnd());
  EXPECT_FALSE(stream.skipLine());
  EXPECT_TRUE(stream.atEnd());
}

// A file larger than the read buffer: chunk boundaries must not show, and a
// rewind after reading past the first chunk starts again from the first byte.
TEST(SourceStream, LargeFileReadsWholeAndRewindsToItsStart) {
  testing::TempFolder folder;
  std::string raw;
  std::string delivered;
  for (int i = 0; raw.size() < 300'000; ++i) {
    const std::string line = "line " + std::to_string(i);
    raw += line + "\r\n";
    delivered += line + "\n";
  }
  folder.write("big.asm", raw +
                              "\x1A"
                              "after the end\n");
  SourceStream stream;
  ASSERT_TRUE(stream.open((folder / "big.asm").c_str()));
  EXPECT_EQ(drain(stream), delivered);
  stream.rewind();
  EXPECT_EQ(drain(stream), delivered);
}

TEST(SourceStream, RewindRereadsAPipeWhoseStartIsStillBuffered) {
  FILE* pipe = popen("printf ';@CLOCK=1\\nMOVA0001\\n'", "r");
  ASSERT_NE(pipe, nullptr);
  SourceStream stream;
  ASSERT_TRUE(stream.open(("/dev/fd/" + std::to_string(fileno(pipe))).c_str()));
  EXPECT_TRUE(stream.skipLine());
  stream.rewind();
  EXPECT_EQ(drain(stream), ";@CLOCK=1\nMOVA0001\n");
  EXPECT_FALSE(stream.readFailed());
  stream.close();
  pclose(pipe);
}

TEST(SourceStream, FoldersAndMissingFilesDoNotOpen) {
  testing::TempFolder folder;
  SourceStream stream;
  EXPECT_FALSE(stream.open(folder.path().c_str()));
  EXPECT_FALSE(stream.open((folder / "missing.asm").c_str()));
}

TEST(SourceStream, FailedReadEndsTheInputAndIsRememberedUntilRewind) {
  SourceStream stream;
  ASSERT_TRUE(stream.open("/proc/self/mem"));  // reading offset 0 fails with EIO
  EXPECT_EQ(stream.readByte(), SourceStream::EndOfInput);
  EXPECT_TRUE(stream.atEnd());
  EXPECT_TRUE(stream.readFailed());
  stream.rewind();
  EXPECT_FALSE(stream.atEnd());
  EXPECT_FALSE(stream.readFailed());
  EXPECT_EQ(stream.readByte(), SourceStream::EndOfInput);
  EXPECT_TRUE(stream.readFailed());
}

}  // namespace
}  // namespace rezaro
