/*
 * Runs SourceStream over two kinds of source, an in-memory testing::MemorySource and a HostSource
 * that reads a real file through SystemHost, and checks that both deliver the same bytes. Carriage
 * returns vanish and the byte 0x1A ends the input. The tests also pin down when atEnd turns true,
 * how skipLine moves the line count, and what rewind does. A rewind replays the input when its
 * start is still buffered and re-reads the source when it is not. Read failures behave the same
 * way: one inside the first chunk stays after a rewind, while one behind it is cleared and the
 * source is read again.
 */
#include "source/source_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system_host.h"
#include "source/host_source.h"
#include "support/memory_source.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

// Everything a stream delivers from its current position to the end.
std::string drain(SourceStream& stream) {
  std::string bytes;
  // readByte returns an int so that EndOfInput can be told apart from every byte value; the loop
  // stops at the first EndOfInput, so nothing past the end is collected.
  for (int byte = stream.readByte(); byte != SourceStream::EndOfInput; byte = stream.readByte()) {
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

struct StreamCase {
  std::string raw;
  std::string delivered;
};

// Carriage returns are dropped wherever they stand, alone or before a line feed, and 0x1A ends
// delivery even mid-line, hiding all that follows. For example, "A\r\x1A\r\nB" gives "A": the CR
// is dropped, and 0x1A ends the input before the CR LF and the B. NUL and high bytes pass
// unchanged; the length-5 std::string keeps the embedded NUL.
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
  SystemHost system;
  // Each case goes through both sources, so the memory path and the file path must agree byte for
  // byte.
  for (const StreamCase& c : StreamCases) {
    testing::MemorySource memory(c.raw);
    EXPECT_EQ(drain(memory.stream), c.delivered);

    folder.write("source.asm", c.raw);
    HostSource fileFile(system);
    SourceStream file(fileFile);
    ASSERT_TRUE(fileFile.open((folder / "source.asm").c_str()));
    EXPECT_EQ(drain(file), c.delivered);
    // Reaching the end, by running out of bytes or by meeting 0x1A, is not a read failure.
    EXPECT_FALSE(file.readFailed());
  }
}

// With "A\r" the CR is dropped, so the second read already meets the end. atEnd turns true only
// with the read that returns EndOfInput, not once the last byte has been delivered, and rewind
// clears it.
TEST(SourceStream, EndIndicationIsSetByTheReadThatMeetsTheEndAndIsSticky) {
  testing::MemorySource memory("A\r");
  SourceStream& stream = memory.stream;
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
  // The lone CR is not a line end, so the first skipLine goes on through "; more" to the line
  // feed. The third skipLine meets the end of "last" without finding a line feed, so it returns
  // false and sets atEnd.
  testing::MemorySource memory("comment\r; more\nNEXT\nlast");
  SourceStream& stream = memory.stream;
  EXPECT_EQ(stream.lineNumber(), 1);
  EXPECT_TRUE(stream.skipLine());
  EXPECT_EQ(stream.lineNumber(), 2);
  EXPECT_EQ(stream.readByte(), 'N');
  EXPECT_TRUE(stream.skipLine());
  EXPECT_EQ(stream.lineNumber(), 3);
  EXPECT_FALSE(stream.atEnd());
  EXPECT_FALSE(stream.skipLine());
  EXPECT_TRUE(stream.atEnd());
  stream.rewind();
  EXPECT_EQ(stream.lineNumber(), 1);
}

// A file larger than the read buffer: chunk boundaries must not show, and a
// rewind after reading past the first chunk starts again from the first byte.
TEST(SourceStream, LargeFileReadsWholeAndRewindsToItsStart) {
  testing::TempFolder folder;
  std::string raw;
  std::string delivered;
  // Lines are added until the raw text holds at least 300,000 bytes; raw ends each line with CR
  // LF, and the expected text ends each with LF alone.
  for (int i = 0; raw.size() < 300'000; ++i) {
    const std::string line = "line " + std::to_string(i);
    raw += line + "\r\n";
    delivered += line + "\n";
  }
  // The 0x1A and the text behind it must stop delivery again after the rewind, not only on the
  // first pass.
  folder.write("big.asm", raw +
                              "\x1A"
                              "after the end\n");
  SystemHost system;
  HostSource streamFile(system);
  SourceStream stream(streamFile);
  ASSERT_TRUE(streamFile.open((folder / "big.asm").c_str()));
  EXPECT_EQ(drain(stream), delivered);
  stream.rewind();
  EXPECT_EQ(drain(stream), delivered);
}

TEST(SourceStream, RewindRereadsAPipeWhoseStartIsStillBuffered) {
  // A pipe cannot be repositioned, so the rewind after skipLine can only succeed by replaying the
  // bytes still held in the buffer.
  FILE* pipe = popen("printf ';@CLOCK=1\\nMOVA0001\\n'", "r");
  ASSERT_NE(pipe, nullptr);
  SystemHost system;
  HostSource streamFile(system);
  SourceStream stream(streamFile);
  ASSERT_TRUE(streamFile.open(("/dev/fd/" + std::to_string(fileno(pipe))).c_str()));
  EXPECT_TRUE(stream.skipLine());
  stream.rewind();
  EXPECT_EQ(drain(stream), ";@CLOCK=1\nMOVA0001\n");
  EXPECT_FALSE(stream.readFailed());
  // The HostSource is closed before pclose waits for the printf process.
  streamFile.close();
  pclose(pipe);
}

TEST(SourceStream, FoldersAndMissingFilesDoNotOpen) {
  testing::TempFolder folder;
  SystemHost system;
  HostSource streamFile(system);
  SourceStream stream(streamFile);
  EXPECT_FALSE(streamFile.open(folder.path().c_str()));
  EXPECT_FALSE(streamFile.open((folder / "missing.asm").c_str()));
}

// A read that fails where the input's start is still buffered ends the input
// there for good: a rewind delivers the buffer again and the failure stays.
TEST(SourceStream, ReadFailureInTheFirstChunkOutlastsTheRewind) {
  SystemHost system;
  HostSource streamFile(system);
  SourceStream stream(streamFile);
  ASSERT_TRUE(streamFile.open("/proc/self/mem"));  // reading offset 0 fails with EIO
  EXPECT_EQ(stream.readByte(), SourceStream::EndOfInput);
  EXPECT_TRUE(stream.atEnd());
  EXPECT_TRUE(stream.readFailed());
  stream.rewind();
  EXPECT_FALSE(stream.atEnd());
  EXPECT_TRUE(stream.readFailed());
  EXPECT_EQ(stream.readByte(), SourceStream::EndOfInput);
  EXPECT_TRUE(stream.readFailed());

  // readFailsAfter = 5 lets exactly "MOVA0" through. Since the failure falls inside the first
  // chunk, the rewind replays those five bytes, and the failure is still reported.
  testing::MemorySource memory("MOVA0001\nINA\n", {.readFailsAfter = 5});
  EXPECT_EQ(drain(memory.stream), "MOVA0");
  EXPECT_TRUE(memory.stream.readFailed());
  memory.stream.rewind();
  EXPECT_EQ(drain(memory.stream), "MOVA0");
  EXPECT_TRUE(memory.stream.readFailed());
}

// Behind the first chunk a failure is forgotten by a rewind, which reads the
// source again from its first byte; a source that cannot go back ends there.
TEST(SourceStream, RewindBehindTheFirstChunkReadsAgainOrFails) {
  // The input is 100 bytes longer than one buffer, and the failure at BufferSize + 10 falls in the
  // second chunk.
  const std::string big(SourceStream::BufferSize + 100, 'A');
  testing::MemorySource failing(big, {.readFailsAfter = SourceStream::BufferSize + 10});
  EXPECT_EQ(drain(failing.stream).size(), SourceStream::BufferSize + 10);
  EXPECT_TRUE(failing.stream.readFailed());
  // Clearing the fault shows that the rewind really reads the source again, since the whole text
  // now comes back.
  failing.host.faults.readFailsAfter = testing::HostFaults::Never;
  failing.stream.rewind();
  EXPECT_FALSE(failing.stream.readFailed());
  EXPECT_EQ(drain(failing.stream), big);

  // rewindFails leaves the first pass intact. The rewind has to go back to the source, because the
  // start is no longer buffered, so it fails: readFailed turns true and nothing more is delivered.
  testing::MemorySource stuck(big, {.rewindFails = true});
  EXPECT_EQ(drain(stuck.stream), big);
  stuck.stream.rewind();
  EXPECT_TRUE(stuck.stream.readFailed());
  EXPECT_EQ(drain(stuck.stream), "");
}

}  // namespace
}  // namespace rezaro
