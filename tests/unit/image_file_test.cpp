#include "image/image_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/memory_host.h"

namespace rezaro {
namespace {

using Files = std::map<std::string, std::string>;

const std::string Text = "1\n0\n#TRUE#\n";
const std::string OnDisk = "1\r\n0\r\n#TRUE#\r\n";

// A host whose source prog.asm has been read and closed, beside an old image.
MemoryHost hostWithOldImage() {
  MemoryHost host;
  host.files = {{"prog.asm", "INA\n"}, {"prog.zir", "old image"}};
  EXPECT_TRUE(host.openSource("prog.asm"));
  host.closeSource();
  return host;
}

TEST(WriteImage, ReplacesAnOldImageOrMakesANewOneWithCrLf) {
  for (const char* name : {"prog.zir", "new.zir", "./prog.zir"}) {
    MemoryHost host = hostWithOldImage();
    Files expected = host.files;
    expected[MemoryHost::fileName(name)] = OnDisk;
    EXPECT_EQ(writeImage(host, name, Text), ImageWrite::Written) << name;
    EXPECT_EQ(host.files, expected) << name;
  }
}

// Whatever fails on the way through the temporary file, the old image stays
// exactly as it was and no other file appears.
TEST(WriteImage, FailureThroughTheTemporaryFileLeavesTheOldImage) {
  const struct {
    const char* name;
    HostFaults faults;
  } cases[] = {
      {"first write fails", {.writeFailsAfter = 0}},
      {"write fails part way", {.writeFailsAfter = 5}},
      {"write fails at the last byte", {.writeFailsAfter = OnDisk.size() - 1}},
      {"close fails", {.closeFails = true}},
      {"rename fails", {.renameFails = true}},
  };
  for (const auto& c : cases) {
    for (const char* name : {"prog.zir", "new.zir"}) {
      MemoryHost host = hostWithOldImage();
      host.faults = c.faults;
      const Files before = host.files;
      EXPECT_EQ(writeImage(host, name, Text), ImageWrite::NotWritten) << c.name << ", " << name;
      EXPECT_EQ(host.files, before) << c.name << ", " << name;
    }
  }
}

// No temporary file beside the image: the image is written in place, as a
// file always was, so a failing write then leaves what it wrote.
TEST(WriteImage, WritesInPlaceWhenNoTemporaryFileCanBeMade) {
  MemoryHost host = hostWithOldImage();
  host.faults.temporaryFails = true;
  EXPECT_EQ(writeImage(host, "prog.zir", Text), ImageWrite::Written);
  EXPECT_EQ(host.files["prog.zir"], OnDisk);

  host = hostWithOldImage();
  host.faults = {.temporaryFails = true, .writeFailsAfter = 5};
  EXPECT_EQ(writeImage(host, "prog.zir", Text), ImageWrite::NotWritten);
  EXPECT_EQ(host.files["prog.zir"], OnDisk.substr(0, 5));

  host = hostWithOldImage();
  host.faults = {.temporaryFails = true, .closeFails = true};
  EXPECT_EQ(writeImage(host, "prog.zir", Text), ImageWrite::NotWritten);

  host = hostWithOldImage();
  host.faults.temporaryFails = true;
  const Files before = host.files;
  EXPECT_EQ(writeImage(host, "missing/prog.zir", Text), ImageWrite::NotOpened);
  EXPECT_EQ(host.files, before);
}

// The source is never overwritten, whatever path names it; nothing is
// created or emptied, even when every later step would fail.
TEST(WriteImage, RefusesTheSourceUnderAnyName) {
  for (const char* name : {"prog.asm", "./prog.asm", "sub/../prog.asm"}) {
    MemoryHost host = hostWithOldImage();
    host.faults = {.temporaryFails = true, .writeFailsAfter = 0};
    const Files before = host.files;
    EXPECT_EQ(writeImage(host, name, Text), ImageWrite::IsSource) << name;
    EXPECT_EQ(host.files, before) << name;
  }
}

}  // namespace
}  // namespace rezaro
