// Every file fault that a run can meet, injected around the in-memory host: the
// exact console text, the exit status and what becomes of the image file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_host.h"
#include "source/source_stream.h"
#include "support/console_texts.h"
#include "support/faulty_host.h"
#include "support/memory_run.h"
#include "support/shift_jis.h"

namespace rezaro {
namespace {

constexpr std::size_t Chunk = SourceStream::BufferSize;

const std::string OldImage = "an earlier image\r\n";
const std::string NotOpened = "エラー：ソースファイル prog.asm をオープンできませんでした.\n\n";
const std::string NotRead = "\nエラー：ソースファイル prog.asm を読み込めませんでした.\n\n";
const std::string NotReadAgain = "エラー：ソースファイル prog.asm を読み込めませんでした.\n\n";
const std::string NotWritten = "\nエラー：出力先ファイル prog.zir に書き込めませんでした．\n\n";
const std::string NotCreated =
    "\nエラー：出力先ファイル prog.zir を作成またはオープンできませんでした．\n\n";

// The listing entries of slots `first` to 15 behind the end of the source.
std::string nopEntries(int first) {
  std::string entries;
  for (int slot = first; slot < 16; ++slot) {
    entries += (slot < 10 ? "\n " : "\n") + std::to_string(slot) + "行目... 00（NOP）";
  }
  return entries;
}

const std::string Header = "アセンブル中 prog.asm";
const std::string InaThenNops = Header + "\n 0行目... 20（INA）" + nopEntries(1);
const std::string InaInbThenNops =
    Header + "\n 0行目... 20（INA）\n 1行目... 60（INB）" + nopEntries(2);

// The image of INA then INB, as a fault-free run writes it.
std::string inaInbImage() {
  std::string image = "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n";  // INA, 0x20
  image += "0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n1\r\n0\r\n";             // INB, 0x60
  for (int line = 0; line < 14 * 8; ++line) {
    image += "0\r\n";
  }
  return image + "#FALSE#\r\n#FALSE#\r\n#TRUE#\r\n1\r\n";
}

const std::string SmallSource = "INA\nINB\n";
// A first line longer than the stream's buffer: the directive scan reads past
// the first chunk, so the rewind behind it must ask the host.
const std::string LongFirstLine = std::string(Chunk + 100, ' ') + "INA\nINB\n";
// A blank run that carries INB into the second chunk.
const std::string InbInSecondChunk = "INA\n" + std::string(Chunk, ' ') + "INB\n";

struct FaultCase {
  const char* name;
  std::string source;
  testing::HostFaults faults;
  std::string console;  // between the banner and the usage text, or to the end
  int status;
  std::string image;  // prog.zir afterwards
};

std::vector<FaultCase> faultCases() {
  const std::string success = "\nアセンブル成功\n";
  return {
      {"no fault", SmallSource, {}, InaInbThenNops + success, 0, inaInbImage()},
      {"open fails", SmallSource, {.openFails = true}, NotOpened, 255, OldImage},
      {"first read fails",
       SmallSource,
       {.readFailsAfter = 0},
       Header + nopEntries(0) + NotRead,
       255,
       OldImage},
      // Met inside the first chunk, the failure outlasts the directive's rewind.
      {"read fails after one line",
       SmallSource,
       {.readFailsAfter = 4},
       InaThenNops + NotRead,
       255,
       OldImage},
      {"read fails in the second chunk",
       InbInSecondChunk,
       {.readFailsAfter = Chunk + 2},
       InaThenNops + NotRead,
       255,
       OldImage},
      {"long first line reads whole",
       LongFirstLine,
       {},
       InaInbThenNops + success,
       0,
       inaInbImage()},
      // Said before the listing, which would show sixteen NOP entries.
      {"rewind fails", LongFirstLine, {.rewindFails = true}, NotReadAgain, 255, OldImage},
      {"image not written",
       SmallSource,
       {.writeOutcome = ImageWriteOutcome::NotWritten},
       InaInbThenNops + NotWritten,
       255,
       OldImage},
      {"image not created",
       SmallSource,
       {.writeOutcome = ImageWriteOutcome::NotCreated},
       InaInbThenNops + NotCreated,
       255,
       OldImage},
  };
}

TEST(HostFaults, EachFileFaultHasItsMessageStatusAndImage) {
  for (const FaultCase& c : faultCases()) {
    MemoryHost host;
    host.files["prog.asm"] = c.source;
    host.files["prog.zir"] = OldImage;
    testing::FaultyHost faulty(host, c.faults);
    EXPECT_EQ(testing::runInMemory({"rezaro", "prog.asm"}, faulty), c.status) << c.name;
    const std::string usage = c.status == 255 ? testing::Usage : "";
    EXPECT_EQ(host.consoleBytes, testing::consoleBytes(testing::Banner + c.console + usage))
        << c.name;
    EXPECT_EQ(host.files["prog.zir"], c.image) << c.name;
    EXPECT_EQ(host.files["prog.asm"], c.source) << c.name;
    EXPECT_EQ(host.files.size(), 2U) << c.name;
  }
}

}  // namespace
}  // namespace rezaro
