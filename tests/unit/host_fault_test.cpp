// Every file fault that a run can meet, injected around the in-memory host: the
// exact console text, the exit status and what becomes of the image file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/command_line.h"
#include "platform/memory_host.h"
#include "source/source_stream.h"
#include "support/console_texts.h"
#include "support/expected_texts.h"
#include "support/faulty_host.h"
#include "support/shift_jis.h"

namespace rezaro {
namespace {

constexpr std::size_t Chunk = SourceStream::BufferSize;

const std::string OldImage = "an earlier image\r\n";
const std::string NotOpened = "エラー：ソースファイル prog.asm をオープンできませんでした.\n\n";
const std::string NotRead = "\nエラー：ソースファイル prog.asm を読み込めませんでした.\n\n";
const std::string NotReadAgain = "エラー：ソースファイル prog.asm を読み込めませんでした.\n\n";
const std::string NotWritten = "\nエラー：出力先ファイル prog.zir に書き込めませんでした．\n\n";
const std::string NamesSource =
    "\nエラー：出力先ファイル prog.zir はソースファイルと同じです．\n\n";
const std::string NotCreated =
    "\nエラー：出力先ファイル prog.zir を作成またはオープンできませんでした．\n\n";

using testing::nopEntries;

const std::string Header = "アセンブル中 prog.asm";
const std::string InaThenNops = Header + "\n 0行目... 20（INA）" + nopEntries(1);
const std::string InaInbThenNops =
    Header + "\n 0行目... 20（INA）\n 1行目... 60（INB）" + nopEntries(2);

// The image of INA then INB, as a fault-free run writes it.
const std::string InaInbImage = [] {
  std::vector<std::string> bits(testing::AllZero);
  bits[0] = "00000100";  // INA, 0x20
  bits[1] = "00000110";  // INB, 0x60
  return testing::imageFile(bits, testing::DefaultTail);
}();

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
  RunFailure failure;
  std::string image;  // prog.zir afterwards
};

std::vector<FaultCase> faultCases() {
  const std::string success = "\nアセンブル成功\n";
  return {
      {"no fault", SmallSource, {}, InaInbThenNops + success, 0, RunFailure::None, InaInbImage},
      {"open fails",
       SmallSource,
       {.openFails = true},
       NotOpened,
       255,
       RunFailure::SourceNotOpened,
       OldImage},
      {"first read fails",
       SmallSource,
       {.readFailsAfter = 0},
       Header + nopEntries(0) + NotRead,
       255,
       RunFailure::SourceNotRead,
       OldImage},
      // Met inside the first chunk, the failure outlasts the directive's rewind.
      {"read fails after one line",
       SmallSource,
       {.readFailsAfter = 4},
       InaThenNops + NotRead,
       255,
       RunFailure::SourceNotRead,
       OldImage},
      {"read fails in the second chunk",
       InbInSecondChunk,
       {.readFailsAfter = Chunk + 2},
       InaThenNops + NotRead,
       255,
       RunFailure::SourceNotRead,
       OldImage},
      {"long first line reads whole",
       LongFirstLine,
       {},
       InaInbThenNops + success,
       0,
       RunFailure::None,
       InaInbImage},
      // Said before the listing, which would show sixteen NOP entries.
      {"rewind fails",
       LongFirstLine,
       {.rewindFails = true},
       NotReadAgain,
       255,
       RunFailure::SourceNotRead,
       OldImage},
      {"image not written",
       SmallSource,
       {.writeOutcome = ImageWriteOutcome::NotWritten},
       InaInbThenNops + NotWritten,
       255,
       RunFailure::ImageNotWritten,
       OldImage},
      {"image not created",
       SmallSource,
       {.writeOutcome = ImageWriteOutcome::NotCreated},
       InaInbThenNops + NotCreated,
       255,
       RunFailure::ImageNotCreated,
       OldImage},
      {"image names the source",
       SmallSource,
       {.writeOutcome = ImageWriteOutcome::NamesSource},
       InaInbThenNops + NamesSource,
       255,
       RunFailure::ImageNamesSource,
       OldImage},
  };
}

TEST(HostFaults, EachFileFaultHasItsMessageStatusAndImage) {
  for (const FaultCase& c : faultCases()) {
    MemoryHost host;
    host.files["prog.asm"] = c.source;
    host.files["prog.zir"] = OldImage;
    testing::FaultyHost faulty(host, c.faults);
    const AssemblerOutcome outcome = runAssembler({"rezaro", "prog.asm"}, faulty);
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.failure, c.failure) << c.name;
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
