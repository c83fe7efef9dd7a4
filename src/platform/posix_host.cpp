// The host on Linux and the other POSIX systems.
//
// Every decision about the image file is taken on descriptors: the folder it
// lies in is opened once, names in it are looked at with fstatat() without
// following links, the rename happens between names in that same folder, and
// a file written in place is checked on the very descriptor that is written.
// Another process that renames or links names meanwhile cannot turn the write
// onto the source, and no path is ever resolved whole, so a working folder
// deeper than PATH_MAX changes nothing.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "platform/charset.h"
#include "platform/image_replacement.h"
#include "platform/system_host.h"

namespace rezaro {

namespace {

// --- an interruption while a temporary file exists

constexpr char TemporaryPrefix[] = ".rezaro-";
constexpr std::size_t TemporaryNameSize = sizeof TemporaryPrefix + 6;  // six random letters

// The temporary image file that exists right now, for the signal handler to
// remove. A handler can reach nothing but process-wide state, so this is the
// one variable of its kind: changed only while the signals that it serves are
// held back, and read only by their handler.
struct PendingTemporary {
  volatile std::sig_atomic_t exists = 0;
  int folder = -1;
  char name[TemporaryNameSize] = {};
};
PendingTemporary pendingTemporary;

constexpr int InterruptingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the temporary file, then lets the signal end the process as it
// would have: the handler was reset on entry (SA_RESETHAND), and the signal
// raised again arrives as soon as the handler returns.
void removeTemporaryAndEnd(int signal) {
  if (pendingTemporary.exists != 0) {
    static_cast<void>(unlinkat(pendingTemporary.folder, pendingTemporary.name, 0));
  }
  static_cast<void>(raise(signal));
}

// Holds the interrupting signals back while it lives, so that the handler
// never sees a temporary file half recorded, nor removes a name that holds
// another file for a moment.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : InterruptingSignals) {
      sigaddset(&held, signal);
    }
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

// --- descriptors and names

class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset();
    descriptor_ = std::exchange(other.descriptor_, -1);
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  [[nodiscard]] int get() const { return descriptor_; }
  [[nodiscard]] bool valid() const { return descriptor_ >= 0; }
  // Closes it; false when the close reports a failure (of a delayed write).
  bool close() { return ::close(std::exchange(descriptor_, -1)) == 0; }
  void reset() {
    if (valid()) {
      static_cast<void>(close());
    }
  }

 private:
  int descriptor_;
};

#ifdef O_PATH
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;  // search permission is enough
#else
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

bool isSource(const struct stat& status, const FileIdentity& source) {
  return source.regular && static_cast<unsigned long long>(status.st_dev) == source.volume &&
         static_cast<unsigned long long>(status.st_ino) == source.index;
}

// Where an image name finally leads, symbolic links followed one by one: the
// folder of the entry, open, and the entry's name in it.
struct ImageLocation {
  enum class Kind {
    Missing,  // the name itself does not exist yet
    Regular,
    Other,  // a device, a FIFO, a dangling link, an unusable name: written in place
  };
  Kind kind = Kind::Other;
  Descriptor folder;
  std::string entry;
  struct stat status {};
};

// Opens the folder part of `path`, relative to `base` unless it is absolute,
// and gives the last part of `path` in `entry`.
Descriptor openFolderOf(int base, const std::string& path, std::string& entry) {
  const std::size_t slash = path.rfind('/');
  entry = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  return Descriptor(openat(base, folder.c_str(), FolderFlags));
}

// As many links as the system follows in one path before it gives up.
constexpr int MaxLinks = 40;
constexpr std::size_t LinkCapacity = 4096;

ImageLocation locateImage(const char* name) {
  ImageLocation location;
  std::string path = name;
  for (int link = 0; link <= MaxLinks; ++link) {
    const int base = location.folder.valid() ? location.folder.get() : AT_FDCWD;
    location.folder = openFolderOf(base, path, location.entry);
    if (!location.folder.valid() || location.entry.empty()) {
      return location;
    }
    if (fstatat(location.folder.get(), location.entry.c_str(), &location.status,
                AT_SYMLINK_NOFOLLOW) != 0) {
      // A dangling link is written through in place, so that it stays a link.
      if (errno == ENOENT && link == 0) {
        location.kind = ImageLocation::Kind::Missing;
      }
      return location;
    }
    if (!S_ISLNK(location.status.st_mode)) {
      if (S_ISREG(location.status.st_mode)) {
        location.kind = ImageLocation::Kind::Regular;
      }
      return location;
    }
    char target[LinkCapacity];
    const ssize_t length =
        readlinkat(location.folder.get(), location.entry.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) {
      return location;
    }
    path.assign(target, static_cast<std::size_t>(length));
  }
  return location;
}

bool writeAll(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes the image over the file `entry` in `folder`, or creates it. Nothing
// is emptied first: the bytes go over the old ones from the start, and a
// regular file is cut to the image's length only after they are all in, so a
// write stopped at its first byte (a size limit, a full disk) leaves the old
// image as it was.
ImageWriteOutcome writeInPlace(int folder, const char* entry, std::string_view bytes,
                               const FileIdentity& source) {
  Descriptor image(openat(folder, entry, O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (!image.valid()) {
    return ImageWriteOutcome::NotCreated;
  }
  struct stat status {};
  if (fstat(image.get(), &status) != 0) {
    return ImageWriteOutcome::NotWritten;
  }
  if (isSource(status, source)) {
    return ImageWriteOutcome::NamesSource;
  }
  const bool written =
      writeAll(image.get(), bytes) &&
      (!S_ISREG(status.st_mode) || ftruncate(image.get(), static_cast<off_t>(bytes.size())) == 0);
  return image.close() && written ? ImageWriteOutcome::Written : ImageWriteOutcome::NotWritten;
}

// Six letters from the system's randomness; the name is taken only if it is
// free, so a weak draw costs a retry, never a file.
void drawTemporaryName(char (&name)[TemporaryNameSize], int attempt) {
  static constexpr char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[TemporaryNameSize - sizeof TemporaryPrefix] = {};
  static_cast<void>(getentropy(random, sizeof random));
  timespec now{};
  static_cast<void>(clock_gettime(CLOCK_REALTIME, &now));
  std::memcpy(name, TemporaryPrefix, sizeof TemporaryPrefix - 1);
  for (std::size_t i = 0; i < sizeof random; ++i) {
    const auto mixed = static_cast<std::size_t>(random[i]) +
                       static_cast<std::size_t>(now.tv_nsec >> (4 * i)) +
                       static_cast<std::size_t>(attempt);
    name[sizeof TemporaryPrefix - 1 + i] = Letters[mixed % (sizeof Letters - 1)];
  }
  name[TemporaryNameSize - 1] = '\0';
}

// The temporary file beside the image. It is removed when let go of, unless
// it has taken the image's place.
class TemporaryImage {
 public:
  explicit TemporaryImage(const ImageLocation& location) : folder_(location.folder.get()) {
    for (int attempt = 0; attempt < 100 && !exists_; ++attempt) {
      drawTemporaryName(name_, attempt);
      const SignalsHeld held;
      file_ = Descriptor(openat(folder_, name_, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      if (!file_.valid() && errno != EEXIST) {
        return;
      }
      exists_ = file_.valid();
      if (exists_) {
        pendingTemporary.folder = folder_;
        std::memcpy(pendingTemporary.name, name_, sizeof name_);
        pendingTemporary.exists = 1;
      }
    }
    if (exists_ && !takeOwnerAndMode(location)) {
      discard();
    }
  }
  ~TemporaryImage() { discard(); }
  TemporaryImage(const TemporaryImage&) = delete;
  TemporaryImage& operator=(const TemporaryImage&) = delete;

  [[nodiscard]] bool exists() const { return exists_; }
  [[nodiscard]] const char* name() const { return name_; }

  // Writes `bytes` and closes the file; false when any step fails.
  [[nodiscard]] bool fill(std::string_view bytes) {
    const bool written = writeAll(file_.get(), bytes);
    return file_.close() && written;
  }

  // It has taken the image's place, or must stay where it is.
  void keep() {
    const SignalsHeld held;
    pendingTemporary.exists = 0;
    exists_ = false;
  }

  void discard() {
    if (!exists_) {
      return;
    }
    file_.reset();
    const SignalsHeld held;
    static_cast<void>(unlinkat(folder_, name_, 0));
    pendingTemporary.exists = 0;
    exists_ = false;
  }

 private:
  // The owner, group and permission bits of the file replaced, or the bits a
  // new file would get. Only root may give a file away; a member of its group
  // keeps at least the group, so a shared folder stays shared.
  [[nodiscard]] bool takeOwnerAndMode(const ImageLocation& location) const {
    if (location.kind == ImageLocation::Kind::Regular) {
      const struct stat& old = location.status;
      if (fchown(file_.get(), old.st_uid, old.st_gid) != 0) {
        static_cast<void>(fchown(file_.get(), static_cast<uid_t>(-1), old.st_gid));
      }
      return fchmod(file_.get(), old.st_mode & 07777) == 0;
    }
    const mode_t mask = umask(0);
    static_cast<void>(umask(mask));
    return fchmod(file_.get(), 0666 & ~mask) == 0;
  }

  int folder_;
  Descriptor file_;
  char name_[TemporaryNameSize] = {};
  bool exists_ = false;
};

// --- putting the temporary file in the image's place

Replacement refusedOrFailed(int error) {
  // A sticky folder and another user's file, a mount point, another file system.
  return error == EPERM || error == EBUSY || error == EXDEV ? Replacement::Refused
                                                            : Replacement::Failed;
}

#ifdef RENAME_EXCHANGE

// Nothing when the file system has no renameat2 for these names.
std::optional<Replacement> unsupportedOr(int error) {
  if (error == EINVAL || error == ENOSYS) {
    return std::nullopt;
  }
  return refusedOrFailed(error);
}

// Swaps the two names in one step, then looks at what came to the temporary
// name: the old image is removed; the source, put there by someone else a
// moment before, is swapped back.
std::optional<Replacement> exchangeWithImage(int folder, const char* temporary, const char* entry,
                                             const FileIdentity& source) {
  if (renameat2(folder, temporary, folder, entry, RENAME_EXCHANGE) != 0) {
    return unsupportedOr(errno);
  }
  struct stat landed {};
  const bool landedSource =
      fstatat(folder, temporary, &landed, AT_SYMLINK_NOFOLLOW) == 0 && isSource(landed, source);
  if (!landedSource && unlinkat(folder, temporary, 0) == 0) {
    return Replacement::Done;
  }
  if (renameat2(folder, temporary, folder, entry, RENAME_EXCHANGE) != 0) {
    return Replacement::Stranded;
  }
  return landedSource ? Replacement::NamesSource : Replacement::Failed;
}

std::optional<Replacement> replaceAtomically(int folder, const char* temporary, const char* entry,
                                             bool exists, const FileIdentity& source) {
  if (!exists) {
    if (renameat2(folder, temporary, folder, entry, RENAME_NOREPLACE) == 0) {
      return Replacement::Done;
    }
    if (errno != EEXIST) {
      return unsupportedOr(errno);
    }
  }
  return exchangeWithImage(folder, temporary, entry, source);
}

#endif

Replacement replaceImage(const ImageLocation& location, const TemporaryImage& temporary,
                         const FileIdentity& source) {
  const SignalsHeld held;
  const int folder = location.folder.get();
  const char* entry = location.entry.c_str();
  struct stat now {};
  const bool exists = fstatat(folder, entry, &now, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && isSource(now, source)) {
    return Replacement::NamesSource;
  }
#ifdef RENAME_EXCHANGE
  if (const auto atomic = replaceAtomically(folder, temporary.name(), entry, exists, source)) {
    return *atomic;
  }
#endif
  // A file system without renameat2: the check above is the last word.
  return renameat(folder, temporary.name(), folder, entry) == 0 ? Replacement::Done
                                                                : refusedOrFailed(errno);
}

ImageWriteOutcome writeThroughTemporary(const ImageLocation& location, std::string_view bytes,
                                        const FileIdentity& source) {
  TemporaryImage temporary(location);
  return rezaro::writeThroughTemporary(
      temporary, bytes, [&] { return replaceImage(location, temporary, source); },
      [&] { return writeInPlace(location.folder.get(), location.entry.c_str(), bytes, source); });
}

// The first of the locale variables that is set, as the C library reads them.
const char* localeSetting() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      return value;
    }
  }
  return nullptr;
}

// A character set's name, as nl_langinfo() or a locale name behind its period
// spells it ("UTF-8", "utf8", "SJIS", "Shift_JIS", "CP932").
Charset charsetNamed(std::string_view name) {
  std::string plain;
  for (const char c : name.substr(0, name.find('@'))) {
    if (c != '-' && c != '_') {
      plain += toLowerAscii(c);
    }
  }
  if (plain == "utf8") {
    return Charset::Utf8;
  }
  const bool shiftJis = plain == "sjis" || plain == "shiftjis" || plain == "cp932" ||
                        plain == "windows31j" || plain == "mskanji";
  return shiftJis ? Charset::ShiftJis : Charset::Unknown;
}

}  // namespace

void prepareProcess() {
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
  // A signal that the caller has us ignore (nohup, a background job) stays ignored.
  for (const int signal : InterruptingSignals) {
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) {
      continue;
    }
    action = {};
    action.sa_handler = removeTemporaryAndEnd;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    static_cast<void>(sigaction(signal, &action, nullptr));
  }
}

UserLanguage userLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      return std::strncmp(value, "ja", 2) == 0 ? UserLanguage::Japanese : UserLanguage::English;
    }
  }
  return UserLanguage::English;
}

SystemHost::~SystemHost() { closeSource(); }

TerminalFacts StandardStream::terminalFacts() {
  TerminalFacts facts;
  facts.terminal = isatty(fileno(file())) == 1;
  if (facts.terminal) {
    // The terminal shows what its locale's character set says; a redirected
    // run never looks at the locale.
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
      facts.codeset = nl_langinfo(CODESET);
    } else {
      facts.localeSetting = localeSetting();
    }
    facts.coloursPossible = true;
    facts.noColor = std::getenv("NO_COLOR");
    facts.term = std::getenv("TERM");
  }
  return facts;
}

// Asked whether or not this is a terminal; a locale that is set but not
// installed still names its set behind the period ("ja_JP.SJIS").
Charset StandardStream::localeCharset() {
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    return charsetNamed(nl_langinfo(CODESET));
  }
  const std::string_view setting = localeSetting() != nullptr ? localeSetting() : "";
  const std::size_t period = setting.rfind('.');
  return period == std::string_view::npos ? Charset::Unknown
                                          : charsetNamed(setting.substr(period + 1));
}

void StandardStream::write(const char* bytes, std::size_t size) { writeFile(bytes, size); }

// Names from the command line are already in the terminal's encoding.
std::size_t StandardStream::encodeName(std::string_view& name, char* out, std::size_t room) {
  return ConsoleSink::encodeName(name, out, room);
}

bool SystemHost::openSource(const char* name) {
  closeSource();
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) {
    return false;
  }
  struct stat status {};
  if (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
    static_cast<void>(std::fclose(file));
    return false;
  }
  sourceIdentity_ = {S_ISREG(status.st_mode), static_cast<unsigned long long>(status.st_dev),
                     static_cast<unsigned long long>(status.st_ino)};
  // The stream's own buffer is the only one: reads go straight into it.
  static_cast<void>(std::setvbuf(file, nullptr, _IONBF, 0));
  source_ = file;
  return true;
}

ImageWriteOutcome SystemHost::writeImage(const char* name, std::string_view bytes) {
  const ImageLocation location = locateImage(name);
  switch (location.kind) {
    case ImageLocation::Kind::Other:
      return writeInPlace(AT_FDCWD, name, bytes, sourceIdentity_);
    case ImageLocation::Kind::Regular:
      if (isSource(location.status, sourceIdentity_)) {
        return ImageWriteOutcome::NamesSource;
      }
      // A file this user may not write: in place, where its open fails as ever.
      if (faccessat(location.folder.get(), location.entry.c_str(), W_OK, AT_EACCESS) != 0) {
        return writeInPlace(location.folder.get(), location.entry.c_str(), bytes, sourceIdentity_);
      }
      break;
    case ImageLocation::Kind::Missing:
      break;
  }
  return writeThroughTemporary(location, bytes, sourceIdentity_);
}

}  // namespace rezaro
