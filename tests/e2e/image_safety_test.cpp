// The image never takes the place of the source, even when another process
// swaps names during the run, and an image file is replaced whole or not at
// all: under a size limit, on a full disk, killed or interrupted mid-run. Where
// it must be written in place, a failure leaves the old bytes. Every case
// checks the console bytes, the exit status and every file left.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_run.h"
#include "support/console_texts.h"
#include "support/expected_texts.h"
#include "support/shift_jis.h"
#include "support/temp_folder.h"

namespace rezaro {
namespace {

namespace fs = std::filesystem;
using testing::Banner;
using testing::consoleBytes;
using testing::runProgram;
using testing::TempFolder;
using testing::Usage;

// Every entry under `root` by its relative name: a file as its bytes, a link
// as "-> " and its target, a folder as "/".
using FolderContent = std::map<std::string, std::string>;

FolderContent folderContent(const fs::path& root) {
  FolderContent content;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).generic_string();
    if (entry.is_symlink()) {
      content[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      content[name] = "/";
    } else {
      content[name] = testing::readFile(entry.path());
    }
  }
  return content;
}

std::string describe(const FolderContent& content) {
  std::ostringstream text;
  for (const auto& [name, bytes] : content) {
    text << "\n  " << name << " (" << bytes.size() << " bytes)";
  }
  return text.str();
}

// A one-statement program and its image; the old image is another program's.
const std::string Source = "INA\n";
const std::string OldImage = testing::imageFile(testing::AllZero, testing::DefaultTail);
const std::string NewImage = [] {
  std::vector<std::string> bits(testing::AllZero);
  bits[0] = "00000100";
  return testing::imageFile(bits, testing::DefaultTail);
}();

std::string listing(const std::string& src) {
  return "アセンブル中 " + src + "\n 0行目... 20（INA）" + testing::nopEntries(1);
}

std::string succeeded(const std::string& src) {
  return consoleBytes(Banner + listing(src) + "\nアセンブル成功\n");
}

// A run that ends with `message` about the image and the usage text.
std::string refused(const std::string& src, const std::string& message) {
  return consoleBytes(Banner + listing(src) + "\n" + message + "\n\n" + Usage);
}

std::string isSource(const std::string& image) {
  return "エラー：出力先ファイル " + image + " はソースファイルと同じです．";
}

std::string notWritten(const std::string& image) {
  return "エラー：出力先ファイル " + image + " に書き込めませんでした．";
}

enum class Platforms { Both, PosixOnly, WindowsOnly };

bool runsHere(Platforms platforms) {
  return platforms == Platforms::Both ||
         (platforms == Platforms::WindowsOnly) == testing::programIsForWindows();
}

// The image name names the source: nothing is written and both files stay.
TEST(ImageSafety, ImageNameThatNamesTheSourceIsRefused) {
  const struct {
    const char* name;
    Platforms platforms;
    std::vector<std::string> arguments;
    std::string image;  // as the message shows it
    std::string link;   // made before the run: "kind name target"
  } cases[] = {
      {"same name", Platforms::Both, {"prog.asm", "prog.asm"}, "prog.asm", ""},
      {"./name", Platforms::Both, {"prog.asm", "./prog.asm"}, "./prog.asm", ""},
      {"source through ./", Platforms::Both, {"./prog.asm", "prog.asm"}, "prog.asm", ""},
      {"path through a folder",
       Platforms::PosixOnly,
       {"prog.asm", "sub/../prog.asm"},
       "sub/../prog.asm",
       "folder sub"},
      {"hard link", Platforms::Both, {"prog.asm", "copy.zir"}, "copy.zir", "hard copy.zir"},
      {"symbolic link as the image name",
       Platforms::PosixOnly,
       {"prog.asm", "link.zir"},
       "link.zir",
       "symbolic link.zir prog.asm"},
      {"symbolic link as the derived name",
       Platforms::PosixOnly,
       {"prog.asm"},
       "prog.zir",
       "symbolic prog.zir prog.asm"},
      {"source through a symbolic link",
       Platforms::PosixOnly,
       {"link.asm", "prog.asm"},
       "prog.asm",
       "symbolic link.asm prog.asm"},
      {"different letter case", Platforms::WindowsOnly, {"prog.asm", "PROG.ASM"}, "PROG.ASM", ""},
      {".\\ path", Platforms::WindowsOnly, {"prog.asm", ".\\prog.asm"}, ".\\prog.asm", ""},
      {"derived name in another letter case",
       Platforms::WindowsOnly,
       {"prog.asm"},
       "prog.zir",
       "hard PROG.ZIR"},
  };
  for (const auto& c : cases) {
    if (!runsHere(c.platforms)) {
      continue;
    }
    TempFolder folder;
    folder.write("prog.asm", Source);
    std::istringstream link(c.link);
    std::string kind, name, target;
    link >> kind >> name >> target;
    if (kind == "hard") {
      fs::create_hard_link(folder / "prog.asm", folder / name);
    } else if (kind == "symbolic") {
      fs::create_symlink(target, folder / name);
    } else if (kind == "folder") {
      fs::create_directory(folder / name);
    }
    const FolderContent before = folderContent(folder.path());
    const auto run = runProgram(c.arguments, folder.path());
    EXPECT_EQ(run.output, refused(c.arguments[0], isSource(c.image))) << c.name;
    EXPECT_EQ(run.status, 255) << c.name;
    EXPECT_EQ(folderContent(folder.path()), before) << c.name;
  }
}

// A device is never the source: the null device as both assembles as ever.
TEST(ImageSafety, NullDeviceAsSourceAndImageIsAllowed) {
  const std::string device = testing::programIsForWindows() ? "NUL" : "/dev/null";
  TempFolder folder;
  const auto run = runProgram({device, device}, folder.path());
  EXPECT_EQ(run.output, consoleBytes(Banner + testing::nopListing(device) + "\nアセンブル成功\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folderContent(folder.path()), FolderContent{});
}

// A limit on the size of files the program may write: the write fails, the
// run says so, and an old image is left as it was.
TEST(ImageSafety, FileSizeLimitLeavesTheOldImage) {
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "a file-size limit is a POSIX matter";
  }
  for (const long long limit : {0LL, 1LL, 412LL}) {
    for (const bool oldImage : {true, false}) {
      TempFolder folder;
      folder.write("prog.asm", Source);
      if (oldImage) {
        folder.write("prog.zir", OldImage);
      }
      const FolderContent before = folderContent(folder.path());
      testing::RunOptions options;
      options.fileSizeLimit = limit;
      const auto run = runProgram({"prog.asm"}, folder.path(), options);
      const std::string name = "limit " + std::to_string(limit) + (oldImage ? ", old image" : "");
      EXPECT_EQ(run.output, refused("prog.asm", notWritten("prog.zir"))) << name;
      EXPECT_EQ(run.status, 255) << name;
      EXPECT_EQ(folderContent(folder.path()), before) << name << describe(before);
    }
  }
  // Just enough room: the image is written.
  TempFolder folder;
  folder.write("prog.asm", Source);
  folder.write("prog.zir", OldImage);
  testing::RunOptions options;
  options.fileSizeLimit = 413;
  const auto run = runProgram({"prog.asm"}, folder.path(), options);
  EXPECT_EQ(run.output, succeeded("prog.asm"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folderContent(folder.path()),
            (FolderContent{{"prog.asm", Source}, {"prog.zir", NewImage}}));
}

// A small file system of its own, mounted in a fresh folder and unmounted with it.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const char* size) {
    const std::string options = std::string("size=") + size;
    mounted_ = mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) {
      static_cast<void>(umount2(folder_.path().c_str(), MNT_DETACH));
    }
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  [[nodiscard]] bool mounted() const { return mounted_; }
  [[nodiscard]] const fs::path& path() const { return folder_.path(); }

  // Fills it with the file `name` up to `spare` free pages.
  void fill(const std::string& name, int spare) const {
    const fs::path filler = path() / name;
    const int file = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    const std::string page(PageSize, 'F');
    while (write(file, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {
    }
    const int error = errno;
    close(file);
    ASSERT_EQ(error, ENOSPC);
    const auto size = fs::file_size(filler) / PageSize * PageSize;
    const auto freed = static_cast<std::uintmax_t>(spare) * PageSize;
    ASSERT_GE(size, freed);
    fs::resize_file(filler, size - freed);
  }

  static constexpr std::size_t PageSize = 4096;

 private:
  TempFolder folder_;
  bool mounted_ = false;
};

// A full disk: either the new image whole, or the write-failure message and
// the old image whole; no temporary file either way.
TEST(ImageSafety, FullFileSystemLeavesAWholeImage) {
  for (const int spare : {0, 1}) {
    SmallFileSystem disk("64k");
    if (!disk.mounted()) {
      GTEST_SKIP() << "cannot mount a small file system (needs root)";
    }
    testing::writeFile(disk.path() / "prog.asm", Source);
    testing::writeFile(disk.path() / "prog.zir", OldImage);
    disk.fill("filler", spare);
    FolderContent expected = folderContent(disk.path());
    const auto run = runProgram({"prog.asm"}, disk.path());
    const std::string name = std::to_string(spare) + " free pages";
    if (spare == 0) {
      EXPECT_EQ(run.output, refused("prog.asm", notWritten("prog.zir"))) << name;
      EXPECT_EQ(run.status, 255) << name;
    } else {
      EXPECT_EQ(run.output, succeeded("prog.asm")) << name;
      EXPECT_EQ(run.status, 0) << name;
      expected["prog.zir"] = NewImage;
    }
    const FolderContent after = folderContent(disk.path());
    EXPECT_EQ(after, expected) << name << describe(after);
  }
}

// The program's write calls in order, from strace's record of a run: true for
// each that went to a temporary image file beside the image.
std::vector<bool> imageWrites(const std::string& trace) {
  std::vector<bool> writes;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("write(")) {
      writes.push_back(line.find("/.rezaro-") != std::string::npos);
    }
  }
  return writes;
}

// The prefix that runs the program under strace with `options`; empty when
// strace is missing. The leak checker of a sanitized build refuses to run
// under a tracer, so it is turned off there.
std::vector<std::string> underStrace(const std::vector<std::string>& options) {
  const std::string strace = testing::onPath("strace");
  if (strace.empty()) {
    return {};
  }
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  // The interrupting signals as a shell's foreground job has them, even
  // where this test runs with some ignored (nohup, a background job).
  std::vector<std::string> prefix = {
      testing::onPath("env"), "--default-signal=HUP,INT,TERM",
      "ASAN_OPTIONS=" + std::string(sanitizerOptions != nullptr ? sanitizerOptions : "") +
          ":detect_leaks=0",
      strace, "-qq"};
  prefix.insert(prefix.end(), options.begin(), options.end());
  return prefix;
}

// Runs beside an old image under strace, which injects a signal at one write
// of the run. Set up with the writes of a fault-free run, and which of them
// is the first that goes to a temporary image file.
class InjectedAtAWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing::programIsForWindows()) {
      GTEST_SKIP() << "strace traces Linux programs";
    }
    traced_ = underStrace({"-e", "trace=write"});
    if (traced_.empty()) {
      GTEST_SKIP() << "strace is not installed";
    }
    TempFolder traceFolder;
    const fs::path tracePath = traceFolder / "trace";
    TempFolder folder;
    const auto run = runInjected(folder, {"-y", "-o", tracePath.string()});
    if (run.status != 0 || !fs::exists(tracePath)) {
      GTEST_SKIP() << "strace cannot trace the program here";
    }
    EXPECT_EQ(run.output, succeeded("prog.asm"));
    writes_ = imageWrites(testing::readFile(tracePath));
    while (firstImageWrite_ < writes_.size() && !writes_[firstImageWrite_]) {
      ++firstImageWrite_;
    }
    ASSERT_LT(firstImageWrite_, writes_.size()) << "no write to a temporary image file";
  }

  // Runs prog.asm in `folder`, beside an old image, with strace's `options`.
  testing::ProgramRun runInjected(const TempFolder& folder,
                                  const std::vector<std::string>& options) const {
    folder.write("prog.asm", Source);
    folder.write("prog.zir", OldImage);
    testing::RunOptions runOptions;
    runOptions.prefix = traced_;
    runOptions.prefix.insert(runOptions.prefix.end(), options.begin(), options.end());
    return runProgram({"prog.asm"}, folder.path(), runOptions);
  }

  // strace's options that send `signal` at the `call`th write.
  static std::vector<std::string> signalAt(const std::string& signal, std::size_t call) {
    return {"-o", "/dev/null", "-e",
            "inject=write:signal=" + signal + ":when=" + std::to_string(call)};
  }

  std::vector<std::string> traced_;
  std::vector<bool> writes_;  // true for each write to a temporary image file
  std::size_t firstImageWrite_ = 0;
};

// Killed at any write of the run: the image is the old one up to the write of
// the new one, and the new one after it, always whole. A temporary file may
// stay behind, since a killed process removes nothing.
TEST_F(InjectedAtAWrite, KilledAtAnyWriteLeavesAWholeImage) {
  for (std::size_t call = 1; call <= writes_.size(); ++call) {
    TempFolder folder;
    const auto run = runInjected(folder, signalAt("SIGKILL", call));
    const std::string name = "killed at write " + std::to_string(call);
    EXPECT_EQ(run.status, -1) << name;
    EXPECT_TRUE(succeeded("prog.asm").starts_with(run.output)) << name;
    FolderContent after = folderContent(folder.path());
    std::erase_if(after, [](const auto& entry) { return entry.first.starts_with(".rezaro-"); });
    const bool replaced = call > firstImageWrite_ + 1;
    EXPECT_EQ(after,
              (FolderContent{{"prog.asm", Source}, {"prog.zir", replaced ? NewImage : OldImage}}))
        << name << describe(after);
  }
}

// An interruption while the temporary file is written removes it; the old
// image stays, and the process ends by the signal, as the shell expects.
TEST_F(InjectedAtAWrite, InterruptedWriteLeavesNoTemporaryFile) {
  for (const char* signal : {"SIGINT", "SIGTERM", "SIGHUP"}) {
    TempFolder folder;
    const auto run = runInjected(folder, signalAt(signal, firstImageWrite_ + 1));
    EXPECT_EQ(run.status, -1) << signal;
    const FolderContent after = folderContent(folder.path());
    EXPECT_EQ(after, (FolderContent{{"prog.asm", Source}, {"prog.zir", OldImage}}))
        << signal << describe(after);
  }
}

// Replacing an image keeps what the old name was: its permission bits, and a
// symbolic link stays a link whose target takes the new image.
TEST(ImageSafety, ReplacedImageKeepsItsPermissionsAndLinks) {
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "POSIX permission bits and symbolic links";
  }
  const mode_t mask = umask(027);
  const struct {
    const char* name;
    std::string image;   // the argument
    std::string target;  // the file that receives the image
    std::string link;    // a symbolic link made first from `image` to this, if any
    int mode;            // of an old image at `target`, or -1 for none
    int expectedMode;
  } cases[] = {
      {"0640 kept", "prog.zir", "prog.zir", "", 0640, 0640},
      {"0604 kept", "prog.zir", "prog.zir", "", 0604, 0604},
      {"0755 kept", "prog.zir", "prog.zir", "", 0755, 0755},
      {"new image by the umask", "prog.zir", "prog.zir", "", -1, 0640},
      {"link to an image in a folder", "out.zir", "sub/real.zir", "sub/real.zir", 0600, 0600},
      {"link to no file yet", "out.zir", "sub/real.zir", "sub/real.zir", -1, 0640},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    folder.write("prog.asm", Source);
    fs::create_directory(folder / "sub");
    if (!c.link.empty()) {
      fs::create_symlink(c.link, folder / c.image);
    }
    if (c.mode >= 0) {
      folder.write(c.target, OldImage);
      ASSERT_EQ(chmod((folder / c.target).c_str(), static_cast<mode_t>(c.mode)), 0);
    }
    FolderContent expected = folderContent(folder.path());
    const auto run = runProgram({"prog.asm", c.image}, folder.path());
    EXPECT_EQ(run.output, succeeded("prog.asm")) << c.name;
    EXPECT_EQ(run.status, 0) << c.name;
    expected[c.target] = NewImage;
    const FolderContent after = folderContent(folder.path());
    EXPECT_EQ(after, expected) << c.name << describe(after);
    struct stat status {};
    ASSERT_EQ(stat((folder / c.target).c_str(), &status), 0) << c.name;
    EXPECT_EQ(status.st_mode & 07777, static_cast<mode_t>(c.expectedMode)) << c.name;
  }
  umask(mask);
}

// A rebuilt image keeps its owner and group where the writer may give them:
// root keeps both; another member of the file's group keeps the group.
TEST(ImageSafety, ReplacedImageKeepsItsOwnerAndGroup) {
  if (testing::programIsForWindows() || geteuid() != 0) {
    GTEST_SKIP() << "only root may give a file to another user";
  }
  const std::string setpriv = testing::onPath("setpriv");
  const struct {
    const char* name;
    std::vector<std::string> prefix;  // how the program is run
    unsigned expectedOwner;
  } cases[] = {
      {"root", {}, 65533},
      {"a member of the group",
       {setpriv, "--reuid=65534", "--regid=65534", "--groups=65532"},
       65534},
  };
  for (const auto& c : cases) {
    if (!c.prefix.empty() && setpriv.empty()) {
      continue;  // without setpriv only root's case runs
    }
    TempFolder folder;
    folder.write("prog.asm", Source);
    folder.write("prog.zir", OldImage);
    ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
    ASSERT_EQ(chown((folder / "prog.zir").c_str(), 65533, 65532), 0);
    ASSERT_EQ(chmod((folder / "prog.zir").c_str(), 02666), 0);
    testing::RunOptions options;
    options.prefix = c.prefix;
    const auto run = runProgram({"prog.asm"}, folder.path(), options);
    EXPECT_EQ(run.status, 0) << c.name << run.output;
    EXPECT_EQ(folder.read("prog.zir"), NewImage) << c.name;
    struct stat status {};
    ASSERT_EQ(stat((folder / "prog.zir").c_str(), &status), 0) << c.name;
    EXPECT_EQ(status.st_uid, c.expectedOwner) << c.name;
    EXPECT_EQ(status.st_gid, 65532U) << c.name;
    // set again after the change of owner, which clears it
    EXPECT_EQ(status.st_mode & 07777, 02666U) << c.name;
  }
}

// Lets anybody write `file`, as the program run as nobody must.
void letAnybodyWrite(const fs::path& file) {
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read |
                            fs::perms::others_write);
}

// Lets nobody but root make a file in `folder`.
void forbidNewFiles(const fs::path& folder) {
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
}

// A folder where no temporary file can be made: the image is written in place.
// As root, the program runs as nobody, for whom the folder is not writable.
// Nothing is emptied first, so a write that a size limit stops at its first
// byte leaves the old image whole.
TEST(ImageSafety, ImageInAFolderWithoutWritePermissionIsWrittenInPlace) {
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "POSIX folder permissions";
  }
  for (const long long sizeLimit : {-1LL, 0LL}) {
    TempFolder folder;
    folder.write("prog.asm", Source);
    folder.write("prog.zir", OldImage);
    letAnybodyWrite(folder / "prog.zir");
    forbidNewFiles(folder.path());
    const testing::UnprivilegedPrefix unprivileged = testing::unprivilegedPrefix();
    if (!unprivileged.available) {
      GTEST_SKIP() << "root may write in any folder, and setpriv is missing";
    }
    testing::RunOptions options;
    options.prefix = unprivileged.prefix;
    options.fileSizeLimit = sizeLimit;
    const FolderContent before = folderContent(folder.path());
    const auto run = runProgram({"prog.asm"}, folder.path(), options);
    if (sizeLimit < 0) {
      EXPECT_EQ(run.output, succeeded("prog.asm"));
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(folderContent(folder.path()),
                (FolderContent{{"prog.asm", Source}, {"prog.zir", NewImage}}));
    } else {
      EXPECT_EQ(run.output, refused("prog.asm", notWritten("prog.zir"))) << "size limit";
      EXPECT_EQ(run.status, 255) << "size limit";
      EXPECT_EQ(folderContent(folder.path()), before) << "size limit";
    }
  }
}

// --- the source is never written, whatever another process does to the names

// Another process that swaps the image name out.zir in a folder, as an
// attacker's could at any moment. It makes nothing but system calls on names
// worked out before it starts, so it runs safely beside the test's own forks
// of the program (a thread that allocated while the test forked could leave
// the allocator locked in the child).
class NameSwapper {
 public:
  explicit NameSwapper(const fs::path& folder)
      : link_((folder / "swap.lnk").string()),
        file_((folder / "swap.reg").string()),
        image_((folder / "out.zir").string()) {}
  ~NameSwapper() { stop(); }
  NameSwapper(const NameSwapper&) = delete;
  NameSwapper& operator=(const NameSwapper&) = delete;

  // Swaps in a link to the source, then a regular file, over and over.
  void loop() {
    start([this] {
      for (;;) {
        swapInLinkToSource();
        swapInRegularFile();
      }
    });
  }

  // Swaps in a link to the source once `trace` holds strace's "(DELAYED)".
  void afterDelayIn(const fs::path& trace) {
    trace_ = trace.string();
    start([this] {
      for (int wait = 0; wait < 6000; ++wait) {
        if (traceShowsDelay()) {
          swapInLinkToSource();
          _exit(0);
        }
        usleep(5000);
      }
      _exit(1);
    });
  }

  // Ends the process.
  void stop() {
    if (process_ > 0) {
      kill(process_, SIGKILL);
      waitpid(process_, nullptr, 0);
      process_ = -1;
    }
  }

  // Waits for the process to end by itself; true when it did its swap.
  bool swapped() {
    int status = 0;
    const bool ended = process_ > 0 && waitpid(process_, &status, 0) == process_;
    process_ = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  template <typename Body>
  void start(Body body) {
    process_ = fork();
    if (process_ == 0) {
      body();
      _exit(0);
    }
  }

  void swapInLinkToSource() const {
    static_cast<void>(unlink(link_.c_str()));
    static_cast<void>(symlink("prog.asm", link_.c_str()));
    static_cast<void>(rename(link_.c_str(), image_.c_str()));
  }

  // A regular file that anybody may write.
  void swapInRegularFile() const {
    const int descriptor = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (descriptor >= 0) {
      static_cast<void>(fchmod(descriptor, 0666));
      static_cast<void>(write(descriptor, "old image\r\n", 11));
      close(descriptor);
    }
    static_cast<void>(rename(file_.c_str(), image_.c_str()));
  }

  [[nodiscard]] bool traceShowsDelay() const {
    char text[4096];
    const int descriptor = open(trace_.c_str(), O_RDONLY);
    if (descriptor < 0) {
      return false;
    }
    const ssize_t size = read(descriptor, text, sizeof text);
    close(descriptor);
    return size > 0 && memmem(text, static_cast<std::size_t>(size), "(DELAYED)", 9) != nullptr;
  }

  std::string link_;
  std::string file_;
  std::string image_;
  std::string trace_;
  pid_t process_ = -1;
};

struct RacedPath {
  const char* name;
  bool inPlace;  // run as nobody in a folder where it can make no temporary file
};
const RacedPath RacedPaths[] = {{"through a temporary file", false}, {"in place", true}};

// A folder with the source and an old image, both writable by anybody, where
// the in-place path cannot make a temporary file. False, with a reason, when
// that path cannot be set up here.
bool prepareRace(const TempFolder& folder, const RacedPath& path, testing::RunOptions& options,
                 std::string& reason) {
  folder.write("prog.asm", Source);
  folder.write("out.zir", OldImage);
  letAnybodyWrite(folder / "prog.asm");
  letAnybodyWrite(folder / "out.zir");
  if (!path.inPlace) {
    return true;
  }
  // Only root can still swap names in a folder that the program may not change.
  const testing::UnprivilegedPrefix unprivileged = testing::unprivilegedPrefix();
  if (geteuid() != 0 || !unprivileged.available) {
    reason = "needs root and setpriv";
    return false;
  }
  options.prefix = unprivileged.prefix;
  forbidNewFiles(folder.path());
  return true;
}

// The image name becomes a link to the source right after the program has
// first looked at it: strace holds the program there until the swap is done.
// The delay is anchored on the name, not on a count of calls: the first stat of
// any kind that names out.zir (strace's -P takes the name as the program
// gives it, relative to the folder the program runs in).
TEST(ImageSafety, SwapAfterTheImageNameWasCheckedNeverWritesTheSource) {
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "strace traces Linux programs";
  }
  for (const RacedPath& path : RacedPaths) {
    TempFolder folder;
    TempFolder traceFolder;
    testing::RunOptions options;
    std::string reason;
    if (!prepareRace(folder, path, options, reason)) {
      std::cout << "[ SKIPPED  ] " << path.name << ": " << reason << "\n";
      continue;
    }
    const fs::path trace = traceFolder / "trace";
    std::vector<std::string> traced =
        underStrace({"-o", trace.string(), "-P", "out.zir", "-e", "trace=%%stat", "-e",
                     "inject=%%stat:delay_exit=3000000:when=1"});
    if (traced.empty()) {
      GTEST_SKIP() << "strace is not installed";
    }
    options.prefix.insert(options.prefix.begin(), traced.begin(), traced.end());
    NameSwapper swapper(folder.path());
    swapper.afterDelayIn(trace);
    const auto run = runProgram({"prog.asm", "out.zir"}, folder.path(), options);
    ASSERT_TRUE(swapper.swapped()) << path.name << ": the program was never held after its check";
    const FolderContent after = folderContent(folder.path());
    EXPECT_EQ(after.at("prog.asm"), Source) << path.name;
    if (path.inPlace) {
      // The file opened in place is the source: refused, both files as they were.
      EXPECT_EQ(run.output, refused("prog.asm", isSource("out.zir"))) << path.name;
      EXPECT_EQ(run.status, 255) << path.name;
      EXPECT_EQ(after, (FolderContent{{"prog.asm", Source}, {"out.zir", "-> prog.asm"}}))
          << path.name << describe(after);
    } else {
      // What the rename displaced was the link: the image takes its name.
      EXPECT_EQ(run.output, succeeded("prog.asm")) << path.name;
      EXPECT_EQ(run.status, 0) << path.name;
      EXPECT_EQ(after, (FolderContent{{"prog.asm", Source}, {"out.zir", NewImage}}))
          << path.name << describe(after);
    }
  }
}

// Runs against a loop that swaps the image name between a link to the source
// and a regular file as fast as it can, unsynchronised with the program.
TEST(ImageSafety, RunsRacedByASwappingLoopNeverWriteTheSource) {
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "another process's renames are raced on Linux";
  }
  constexpr int Runs = 300;
  for (const RacedPath& path : RacedPaths) {
    TempFolder folder;
    testing::RunOptions options;
    std::string reason;
    if (!prepareRace(folder, path, options, reason)) {
      std::cout << "[ SKIPPED  ] " << path.name << ": " << reason << "\n";
      continue;
    }
    NameSwapper swapper(folder.path());
    swapper.loop();
    int sourcesLost = 0;
    for (int run = 0; run < Runs; ++run) {
      static_cast<void>(runProgram({"prog.asm", "out.zir"}, folder.path(), options));
      if (testing::readFile(folder / "prog.asm") != Source) {
        ++sourcesLost;
        testing::writeFile(folder / "prog.asm", Source);
      }
    }
    swapper.stop();
    EXPECT_EQ(sourcesLost, 0) << path.name << ", of " << Runs << " runs";
    const FolderContent after = folderContent(folder.path());
    EXPECT_TRUE(std::none_of(after.begin(), after.end(),
                             [](const auto& entry) { return entry.first.starts_with(".rezaro-"); }))
        << path.name << describe(after);
  }
}

// A file the system will not let a rename replace, though it may be written:
// another user's image in a sticky folder (EPERM), and a single file mounted
// over the image's name (EBUSY). Both are written in place, as before there
// was a temporary file, and none is left behind.
TEST(ImageSafety, ImageThatCannotBeReplacedIsWrittenInPlace) {
  if (testing::programIsForWindows() || geteuid() != 0) {
    GTEST_SKIP() << "needs root: another user, and a bind mount";
  }
  {
    const testing::UnprivilegedPrefix nobody = testing::unprivilegedPrefix();
    ASSERT_TRUE(nobody.available) << "setpriv is missing";
    TempFolder folder;
    folder.write("prog.asm", Source);
    folder.write("prog.zir", OldImage);
    ASSERT_EQ(chmod((folder / "prog.asm").c_str(), 0644), 0);
    ASSERT_EQ(chmod((folder / "prog.zir").c_str(), 0666), 0);
    ASSERT_EQ(chmod(folder.path().c_str(), 01777), 0);
    testing::RunOptions options;
    options.prefix = nobody.prefix;
    const auto run = runProgram({"prog.asm"}, folder.path(), options);
    EXPECT_EQ(run.output, succeeded("prog.asm")) << "sticky folder";
    EXPECT_EQ(run.status, 0) << "sticky folder";
    EXPECT_EQ(folderContent(folder.path()),
              (FolderContent{{"prog.asm", Source}, {"prog.zir", NewImage}}))
        << "sticky folder";
    struct stat status {};
    ASSERT_EQ(stat((folder / "prog.zir").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0U) << "still root's file";
  }
  TempFolder folder;
  folder.write("prog.asm", Source);
  folder.write("prog.zir", "");
  folder.write("mounted.zir", OldImage);
  const fs::path image = folder / "prog.zir";
  if (mount((folder / "mounted.zir").c_str(), image.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "cannot bind-mount a file here";
  }
  const auto run = runProgram({"prog.asm"}, folder.path());
  const std::string shown = testing::readFile(image);
  static_cast<void>(umount2(image.c_str(), MNT_DETACH));
  EXPECT_EQ(run.output, succeeded("prog.asm")) << "bind mount";
  EXPECT_EQ(run.status, 0) << "bind mount";
  EXPECT_EQ(shown, NewImage) << "bind mount";
  EXPECT_EQ(folderContent(folder.path()),
            (FolderContent{{"prog.asm", Source}, {"prog.zir", ""}, {"mounted.zir", NewImage}}))
      << "bind mount";
}

// --- a working folder deeper than PATH_MAX

// Removes the folder `name` in `parent` with all it holds, through
// descriptors, since no path to the deepest of them fits in one system call.
void removeTree(int parent, const char* name) {
  const int descriptor = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    return;
  }
  DIR* folder = fdopendir(descriptor);
  while (const dirent* entry = readdir(folder)) {
    const std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") {
      continue;
    }
    if (unlinkat(descriptor, entry->d_name, 0) != 0 && errno == EISDIR) {
      removeTree(descriptor, entry->d_name);
    }
  }
  closedir(folder);
  static_cast<void>(unlinkat(parent, name, AT_REMOVEDIR));
}

// A chain of folders whose full path is longer than PATH_MAX, made and
// removed through descriptors, and made the working folder while it lives.
class DeepWorkingFolder {
 public:
  DeepWorkingFolder() : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    const std::string level(200, 'd');
    int folder = open(root_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 0; depth < 24 && folder >= 0; ++depth) {
      static_cast<void>(mkdirat(folder, level.c_str(), 0700));
      const int deeper = openat(folder, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(folder);
      folder = deeper;
    }
    entered_ = folder >= 0 && fchdir(folder) == 0;
    if (folder >= 0) {
      close(folder);
    }
  }
  ~DeepWorkingFolder() {
    static_cast<void>(fchdir(previous_));
    close(previous_);
    const int root = open(root_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    removeTree(root, std::string(200, 'd').c_str());
    close(root);
  }
  DeepWorkingFolder(const DeepWorkingFolder&) = delete;
  DeepWorkingFolder& operator=(const DeepWorkingFolder&) = delete;

  [[nodiscard]] bool entered() const { return entered_; }

 private:
  TempFolder root_;
  int previous_;
  bool entered_ = false;
};

// Names given relative to a working folder deeper than PATH_MAX: a link stays
// a link and its target takes the image, and permission bits are kept.
TEST(ImageSafety, DeepWorkingFolderKeepsLinksAndModes) {
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "POSIX permission bits and symbolic links";
  }
  const DeepWorkingFolder deep;
  ASSERT_TRUE(deep.entered());
  char path[64];
  ASSERT_EQ(getcwd(path, sizeof path), nullptr) << "not deeper than PATH_MAX";
  testing::writeFile("prog.asm", Source);
  testing::writeFile("real.zir", OldImage);
  testing::writeFile("plain.zir", OldImage);
  ASSERT_EQ(chmod("real.zir", 0600), 0);
  ASSERT_EQ(chmod("plain.zir", 0600), 0);
  ASSERT_EQ(symlink("real.zir", "link.zir"), 0);
  for (const char* image : {"link.zir", "plain.zir"}) {
    const auto run = runProgram({"prog.asm", image}, ".");
    EXPECT_EQ(run.output, succeeded("prog.asm")) << image;
    EXPECT_EQ(run.status, 0) << image;
  }
  struct stat status {};
  ASSERT_EQ(lstat("link.zir", &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link was replaced";
  for (const char* file : {"real.zir", "plain.zir"}) {
    EXPECT_EQ(testing::readFile(file), NewImage) << file;
    ASSERT_EQ(lstat(file, &status), 0) << file;
    EXPECT_EQ(status.st_mode & 07777, 0600U) << file;
  }
  EXPECT_EQ(testing::readFile("prog.asm"), Source);
}

}  // namespace
}  // namespace rezaro
