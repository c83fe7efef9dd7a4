// The image never takes the place of the source, and an image file is replaced
// whole or not at all: under a size limit, on a full disk, killed mid-run.
// Every case checks the console bytes, the exit status and every file left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

// The full name of `program` on the PATH, or empty.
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

// Killed at any write of the run: the image is the old one up to the write of
// the new one, and the new one after it, always whole. A temporary file may
// stay behind, since a killed process removes nothing.
TEST(ImageSafety, KilledAtAnyWriteLeavesAWholeImage) {
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "strace traces Linux programs";
  }
  const std::string strace = testing::onPath("strace");
  if (strace.empty()) {
    GTEST_SKIP() << "strace is not installed";
  }
  // The leak checker of a sanitized build refuses to run under a tracer.
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  const std::vector<std::string> traced = {
      testing::onPath("env"),
      "ASAN_OPTIONS=" + std::string(sanitizerOptions != nullptr ? sanitizerOptions : "") +
          ":detect_leaks=0",
      strace,
      "-qq",
      "-e",
      "trace=write"};
  TempFolder traceFolder;
  const fs::path tracePath = traceFolder / "trace";
  std::vector<bool> writes;
  {
    TempFolder folder;
    folder.write("prog.asm", Source);
    folder.write("prog.zir", OldImage);
    testing::RunOptions options;
    options.prefix = traced;
    options.prefix.insert(options.prefix.end(), {"-y", "-o", tracePath.string()});
    const auto run = runProgram({"prog.asm"}, folder.path(), options);
    if (run.status != 0 || !fs::exists(tracePath)) {
      GTEST_SKIP() << "strace cannot trace the program here";
    }
    EXPECT_EQ(run.output, succeeded("prog.asm"));
    writes = imageWrites(testing::readFile(tracePath));
  }
  std::size_t firstImageWrite = 0;
  while (firstImageWrite < writes.size() && !writes[firstImageWrite]) {
    ++firstImageWrite;
  }
  ASSERT_LT(firstImageWrite, writes.size()) << "no write to a temporary image file";
  for (std::size_t call = 1; call <= writes.size(); ++call) {
    TempFolder folder;
    folder.write("prog.asm", Source);
    folder.write("prog.zir", OldImage);
    testing::RunOptions options;
    options.prefix = traced;
    options.prefix.insert(
        options.prefix.end(),
        {"-o", "/dev/null", "-e", "inject=write:signal=SIGKILL:when=" + std::to_string(call)});
    const auto run = runProgram({"prog.asm"}, folder.path(), options);
    const std::string name = "killed at write " + std::to_string(call);
    EXPECT_EQ(run.status, -1) << name;
    EXPECT_TRUE(succeeded("prog.asm").starts_with(run.output)) << name;
    FolderContent after = folderContent(folder.path());
    std::erase_if(after, [](const auto& entry) { return entry.first.starts_with(".rezaro-"); });
    const bool replaced = call > firstImageWrite + 1;
    EXPECT_EQ(after,
              (FolderContent{{"prog.asm", Source}, {"prog.zir", replaced ? NewImage : OldImage}}))
        << name << describe(after);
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

// A folder where no temporary file can be made: the image is written in place.
// As root, the program runs as nobody, for whom the folder is not writable.
TEST(ImageSafety, ImageInAFolderWithoutWritePermissionIsWrittenInPlace) {
  if (testing::programIsForWindows()) {
    GTEST_SKIP() << "POSIX folder permissions";
  }
  TempFolder folder;
  folder.write("prog.asm", Source);
  folder.write("prog.zir", OldImage);
  fs::permissions(folder / "prog.zir", fs::perms::all & ~fs::perms::owner_exec &
                                           ~fs::perms::group_exec & ~fs::perms::others_exec);
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  const testing::UnprivilegedPrefix unprivileged = testing::unprivilegedPrefix();
  if (!unprivileged.available) {
    GTEST_SKIP() << "root may write in any folder, and setpriv is missing";
  }
  testing::RunOptions options;
  options.prefix = unprivileged.prefix;
  const auto run = runProgram({"prog.asm"}, folder.path(), options);
  EXPECT_EQ(run.output, succeeded("prog.asm"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folderContent(folder.path()),
            (FolderContent{{"prog.asm", Source}, {"prog.zir", NewImage}}));
}

}  // namespace
}  // namespace rezaro
