#include "platform/system_host.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iterator>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#endif

#ifdef __MINGW32__
// File names reach the program as the user typed them: MinGW's start-up code
// must not expand wildcards in them.
extern "C" {
int _dowildcard = 0;
}
#endif

namespace rezaro {

namespace {

// Copies `text` into `out` of `capacity` bytes; false when it does not fit.
bool copyPath(char* out, std::size_t capacity, const char* text) {
  const std::size_t length = std::strlen(text);
  if (length >= capacity) {
    return false;
  }
  std::memcpy(out, text, length + 1);
  return true;
}

// The length of the folder part of `path`, its last separator included.
std::size_t folderLength(const char* path) {
  std::size_t length = 0;
  for (std::size_t i = 0; path[i] != '\0'; ++i) {
#ifdef _WIN32
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') {
      length = i + 1;
    }
#else
    if (path[i] == '/') {
      length = i + 1;
    }
#endif
  }
  return length;
}

#ifdef _WIN32

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

constexpr std::size_t WideNameCapacity = 4096 + 64;

// A name the assembler holds in UTF-8, as the UTF-16 that Windows' file
// functions take. A name too long for it names nothing.
class WideName {
 public:
  explicit WideName(const char* name) {
    Utf16Decoder decoder;
    std::size_t used = 0;
    for (const char* byte = name; *byte != '\0'; ++byte) {
      char16_t units[2];
      const std::size_t count = decoder.take(static_cast<unsigned char>(*byte), units);
      if (used + count >= WideNameCapacity) {
        used = 0;
        break;
      }
      for (std::size_t i = 0; i < count; ++i) {
        text_[used++] = static_cast<wchar_t>(units[i]);
      }
    }
    text_[used] = L'\0';
  }
  [[nodiscard]] const wchar_t* get() const { return text_; }

 private:
  wchar_t text_[WideNameCapacity];
};

std::string utf8FromWide(const wchar_t* wide) {
  std::u16string units;
  for (; *wide != L'\0'; ++wide) {
    units += static_cast<char16_t>(*wide);
  }
  return utf8FromUtf16(units);
}

struct WindowsIdentity {
  bool disk = false;
  unsigned long long volume = 0;
  unsigned long long index = 0;
};

WindowsIdentity identityOf(HANDLE handle) {
  WindowsIdentity identity;
  BY_HANDLE_FILE_INFORMATION information{};
  if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
      GetFileInformationByHandle(handle, &information) != 0) {
    identity.disk = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    identity.volume = information.dwVolumeSerialNumber;
    identity.index = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                     information.nFileIndexLow;
  }
  return identity;
}

// Opens `name` only to look at it; any file, folder or device that exists.
HANDLE openForInspection(const char* name) {
  return CreateFileW(WideName(name).get(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

WindowsIdentity identityOfName(const char* name) {
  const HANDLE handle = openForInspection(name);
  const WindowsIdentity identity = identityOf(handle);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
  }
  return identity;
}

#endif

std::FILE* openFile(const char* name, bool forWriting) {
#ifdef _WIN32
  return _wfopen(WideName(name).get(), forWriting ? L"wb" : L"rb");
#else
  return std::fopen(name, forWriting ? "wb" : "rb");
#endif
}

void removeFile(const char* name) {
#ifdef _WIN32
  static_cast<void>(_wremove(WideName(name).get()));
#else
  static_cast<void>(std::remove(name));
#endif
}

}  // namespace

#ifdef _WIN32
Utf8CommandLine::Utf8CommandLine(int count, wchar_t** wide) {
  for (int i = 0; i < count; ++i) {
    texts_.push_back(utf8FromWide(wide[i]));
  }
  for (std::string& text : texts_) {
    pointers_.push_back(text.data());
  }
  pointers_.push_back(nullptr);
}
#endif

void prepareProcess() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
#ifdef SIGPIPE
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
#ifdef SIGXFSZ
  static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
#endif
}

SystemHost::~SystemHost() {
#ifdef _WIN32
  if (consoleModeChanged_) {
    static_cast<void>(SetConsoleMode(consoleOutput_, consoleMode_));
  }
#endif
  closeSource();
  discardTemporaryImage();
  if (image_ != nullptr) {
    static_cast<void>(std::fclose(image_));
  }
}

#ifdef _WIN32

TerminalFacts SystemHost::terminalFacts() {
  TerminalFacts facts;
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  facts.terminal =
      output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode) != 0;
  if (facts.terminal) {
    // Written in UTF-16, the console shows every character, whatever its code page.
    consoleOutput_ = output;
    facts.codeset = "UTF-8";
    facts.coloursPossible = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 || enableColours(mode);
    facts.noColor = std::getenv("NO_COLOR");
    facts.term = std::getenv("TERM");
  }
  return facts;
}

// Lets the console take SGR sequences until the run ends.
bool SystemHost::enableColours(unsigned long mode) {
  if (SetConsoleMode(consoleOutput_, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
    return false;
  }
  consoleMode_ = mode;
  consoleModeChanged_ = true;
  return true;
}

void SystemHost::write(const char* bytes, std::size_t size) {
  if (consoleOutput_ == nullptr) {
    // A console that cannot be written to is not an error of the run.
    static_cast<void>(std::fwrite(bytes, 1, size, stdout));
    static_cast<void>(std::fflush(stdout));
    return;
  }
  wchar_t wide[1024];
  DWORD used = 0;
  for (std::size_t i = 0; i < size; ++i) {
    char16_t units[2];
    const std::size_t count = consoleDecoder_.take(static_cast<unsigned char>(bytes[i]), units);
    for (std::size_t unit = 0; unit < count; ++unit) {
      wide[used++] = static_cast<wchar_t>(units[unit]);
    }
    if (used + 2 >= std::size(wide) || i + 1 == size) {
      writeConsoleUnits(wide, used);
      used = 0;
    }
  }
}

void SystemHost::writeConsoleUnits(const wchar_t* units, unsigned long count) {
  while (count > 0) {
    DWORD written = 0;
    if (WriteConsoleW(consoleOutput_, units, count, &written, nullptr) == 0 || written == 0) {
      return;
    }
    units += written;
    count -= written;
  }
}

// Redirected output carries names in the ANSI code page, as the narrow command
// line gives them: '?' for a character the code page lacks.
std::size_t SystemHost::encodeName(std::string_view& name, char* out, std::size_t room) {
  if (consoleOutput_ != nullptr) {
    return ConsoleSink::encodeName(name, out, room);
  }
  Utf16Decoder decoder;
  wchar_t wide[128];
  const std::size_t limit = std::min<std::size_t>(std::size(wide) - 2, room / 4);
  std::size_t used = 0;
  std::size_t taken = 0;
  while (taken < name.size() && (used + 2 <= limit || !decoder.atBoundary())) {
    char16_t units[2];
    const std::size_t count = decoder.take(static_cast<unsigned char>(name[taken++]), units);
    for (std::size_t unit = 0; unit < count; ++unit) {
      wide[used++] = static_cast<wchar_t>(units[unit]);
    }
  }
  name.remove_prefix(taken);
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(used), out,
                                       static_cast<int>(room), nullptr, nullptr);
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

#else

TerminalFacts SystemHost::terminalFacts() {
  TerminalFacts facts;
  facts.terminal = isatty(STDOUT_FILENO) == 1;
  if (facts.terminal) {
    // The terminal shows what its locale's character set says; a redirected
    // run never looks at the locale.
    static_cast<void>(std::setlocale(LC_CTYPE, ""));
    facts.codeset = nl_langinfo(CODESET);
    facts.coloursPossible = true;
    facts.noColor = std::getenv("NO_COLOR");
    facts.term = std::getenv("TERM");
  }
  return facts;
}

void SystemHost::write(const char* bytes, std::size_t size) {
  // A console that cannot be written to is not an error of the run.
  static_cast<void>(std::fwrite(bytes, 1, size, stdout));
  static_cast<void>(std::fflush(stdout));
}

// Names from the command line are already in the terminal's encoding.
std::size_t SystemHost::encodeName(std::string_view& name, char* out, std::size_t room) {
  return ConsoleSink::encodeName(name, out, room);
}

#endif

// --- the source

bool SystemHost::openSource(const char* name) {
  closeSource();
  std::FILE* file = openFile(name, false);
  if (file == nullptr) {
    return false;
  }
  sourceIdentity_ = {};
#ifdef _WIN32
  const WindowsIdentity identity =
      identityOf(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
  sourceIdentity_ = {identity.disk, identity.volume, identity.index};
#else
  struct stat status {};
  if (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
    static_cast<void>(std::fclose(file));
    return false;
  }
  sourceIdentity_ = {S_ISREG(status.st_mode), static_cast<unsigned long long>(status.st_dev),
                     static_cast<unsigned long long>(status.st_ino)};
#endif
  // The stream's own buffer is the only one: reads go straight into it.
  static_cast<void>(std::setvbuf(file, nullptr, _IONBF, 0));
  source_ = file;
  return true;
}

std::size_t SystemHost::readSource(unsigned char* buffer, std::size_t room) {
  return source_ == nullptr ? 0 : std::fread(buffer, 1, room, source_);
}

bool SystemHost::sourceFailed() const { return source_ != nullptr && std::ferror(source_) != 0; }

bool SystemHost::rewindSource() {
  return source_ != nullptr && std::fseek(source_, 0, SEEK_SET) == 0;
}

void SystemHost::closeSource() {
  if (source_ != nullptr) {
    static_cast<void>(std::fclose(source_));
    source_ = nullptr;
  }
}

// --- the image

ImageWriteOutcome SystemHost::writeImage(const char* name, std::string_view bytes) {
  if (namesSource(name)) {
    return ImageWriteOutcome::NamesSource;
  }
  if (imageNameKind(name) == ImageNameKind::RegularOrMissing && createTemporaryImage(name)) {
    return writeThroughTemporary(bytes);
  }
  if (!openImageInPlace(name)) {
    return ImageWriteOutcome::NotCreated;
  }
  const bool written = writeImageBytes(bytes);
  return closeImage() && written ? ImageWriteOutcome::Written : ImageWriteOutcome::NotWritten;
}

ImageWriteOutcome SystemHost::writeThroughTemporary(std::string_view bytes) {
  const bool written = writeImageBytes(bytes);
  if (closeImage() && written && replaceImage()) {
    return ImageWriteOutcome::Written;
  }
  discardTemporaryImage();
  return ImageWriteOutcome::NotWritten;
}

bool SystemHost::namesSource(const char* name) {
  if (!sourceIdentity_.regular) {
    return false;
  }
#ifdef _WIN32
  const WindowsIdentity identity = identityOfName(name);
  return identity.disk && identity.volume == sourceIdentity_.volume &&
         identity.index == sourceIdentity_.index;
#else
  struct stat status {};
  return stat(name, &status) == 0 &&
         static_cast<unsigned long long>(status.st_dev) == sourceIdentity_.volume &&
         static_cast<unsigned long long>(status.st_ino) == sourceIdentity_.index;
#endif
}

SystemHost::ImageNameKind SystemHost::imageNameKind(const char* name) {
#ifdef _WIN32
  const HANDLE handle = openForInspection(name);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? ImageNameKind::RegularOrMissing
               : ImageNameKind::Other;
  }
  const bool disk = identityOf(handle).disk;
  CloseHandle(handle);
  return disk ? ImageNameKind::RegularOrMissing : ImageNameKind::Other;
#else
  struct stat status {};
  if (stat(name, &status) == 0) {
    return S_ISREG(status.st_mode) ? ImageNameKind::RegularOrMissing : ImageNameKind::Other;
  }
  // A dangling symbolic link is written through in place, so that it stays a link.
  return errno == ENOENT && lstat(name, &status) != 0 ? ImageNameKind::RegularOrMissing
                                                      : ImageNameKind::Other;
#endif
}

bool SystemHost::createTemporaryImage(const char* name) {
  discardTemporaryImage();
  if (folderLength(name) == std::strlen(name)) {
    return false;  // no file name at all: in place, it fails as it always has
  }
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(WideName(name).get());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return false;  // in place, it fails as it always has
  }
  if (!copyPath(targetPath_, sizeof targetPath_, name)) {
    return false;
  }
  char folder[PathCapacity];
  const std::size_t length = folderLength(targetPath_);
  std::memcpy(folder, targetPath_, length);
  folder[length] = '\0';
  if (length == 0) {
    std::memcpy(folder, ".", 2);
  }
  wchar_t temporary[MAX_PATH];
  if (GetTempFileNameW(WideName(folder).get(), L"rez", 0, temporary) == 0) {
    return false;
  }
  if (!copyPath(temporaryPath_, sizeof temporaryPath_, utf8FromWide(temporary).c_str())) {
    static_cast<void>(DeleteFileW(temporary));
    return false;
  }
  image_ = openFile(temporaryPath_, true);
#else
  // A symbolic link stays a link: the file it leads to is the one replaced.
  char resolved[PATH_MAX];
  const bool exists = realpath(name, resolved) != nullptr;
  if (!copyPath(targetPath_, sizeof targetPath_, exists ? resolved : name)) {
    return false;
  }
  struct stat status {};
  if (exists && (access(targetPath_, W_OK) != 0 || stat(targetPath_, &status) != 0)) {
    return false;  // in place, it fails as it always has
  }
  const std::size_t length = folderLength(targetPath_);
  static constexpr char Pattern[] = ".rezaro-XXXXXX";
  if (length + sizeof Pattern > sizeof temporaryPath_) {
    return false;
  }
  std::memcpy(temporaryPath_, targetPath_, length);
  std::memcpy(temporaryPath_ + length, Pattern, sizeof Pattern);
  const int descriptor = mkstemp(temporaryPath_);
  if (descriptor < 0) {
    temporaryPath_[0] = '\0';
    return false;
  }
  // The owner, group and permission bits of the file replaced, or the bits
  // a new file would get. Only root may give the file away; a member of its
  // group keeps at least the group, so a shared folder stays shared.
  mode_t mode = status.st_mode & 07777;
  if (exists) {
    if (fchown(descriptor, status.st_uid, status.st_gid) != 0) {
      static_cast<void>(fchown(descriptor, static_cast<uid_t>(-1), status.st_gid));
    }
  } else {
    const mode_t mask = umask(0);
    static_cast<void>(umask(mask));
    mode = 0666 & ~mask;
  }
  if (fchmod(descriptor, mode) != 0 || (image_ = fdopen(descriptor, "wb")) == nullptr) {
    static_cast<void>(::close(descriptor));
  }
#endif
  if (image_ == nullptr) {
    discardTemporaryImage();
    return false;
  }
  return true;
}

bool SystemHost::openImageInPlace(const char* name) {
  image_ = openFile(name, true);
  return image_ != nullptr;
}

bool SystemHost::writeImageBytes(std::string_view bytes) {
  return image_ != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), image_) == bytes.size();
}

bool SystemHost::closeImage() {
  if (image_ == nullptr) {
    return false;
  }
  const bool flushed = std::fflush(image_) == 0;
  const bool closed = std::fclose(image_) == 0;
  image_ = nullptr;
  return flushed && closed;
}

bool SystemHost::replaceImage() {
  if (temporaryPath_[0] == '\0') {
    return false;
  }
#ifdef _WIN32
  // ReplaceFile keeps the replaced file's attributes and security; a new
  // image is simply moved into place.
  const WideName target(targetPath_);
  const WideName temporary(temporaryPath_);
  const bool replaced = (GetFileAttributesW(target.get()) != INVALID_FILE_ATTRIBUTES &&
                         ReplaceFileW(target.get(), temporary.get(), nullptr,
                                      REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0) ||
                        MoveFileExW(temporary.get(), target.get(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  const bool replaced = std::rename(temporaryPath_, targetPath_) == 0;
#endif
  if (replaced) {
    temporaryPath_[0] = '\0';
  }
  return replaced;
}

void SystemHost::discardTemporaryImage() {
  if (temporaryPath_[0] == '\0') {
    return;
  }
  if (image_ != nullptr) {
    static_cast<void>(std::fclose(image_));
    image_ = nullptr;
  }
  removeFile(temporaryPath_);
  temporaryPath_[0] = '\0';
}

}  // namespace rezaro
