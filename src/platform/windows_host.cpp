// The host on Windows. Files are named in UTF-16, so that any name opens
// whatever the ANSI code page, and every decision about the image file is
// taken on a handle: the identity of the file that is written, or of the
// entry that a rename would replace, is read from that very handle.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/image_replacement.h"
#include "platform/system_host.h"

// File names reach the program as the user typed them: MinGW's start-up code
// must not expand wildcards in them.
extern "C" {
int _dowildcard = 0;
}

namespace rezaro {

namespace {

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

// --- an interruption while a temporary file exists

// The temporary image file that exists right now, for the console control
// handler to remove. The handler runs on a thread of its own and can reach
// nothing but process-wide state, so this is the one variable of its kind:
// the path is written before `exists` is set and only read while it is.
struct PendingTemporary {
  volatile LONG exists = 0;
  wchar_t path[MAX_PATH] = {};
};
PendingTemporary pendingTemporary;

// Ctrl+C, Ctrl+Break, a closed console, a logoff or shutdown: the temporary
// file goes, then the system's own handling ends the process as ever.
BOOL WINAPI removeTemporaryOnInterruption(DWORD) {
  if (InterlockedCompareExchange(&pendingTemporary.exists, 0, 0) != 0) {
    static_cast<void>(DeleteFileW(pendingTemporary.path));
  }
  return FALSE;
}

// --- identities and handles

FileIdentity identityOf(HANDLE handle) {
  FileIdentity identity;
  BY_HANDLE_FILE_INFORMATION information{};
  if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
      GetFileInformationByHandle(handle, &information) != 0) {
    identity.regular = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    identity.volume = information.dwVolumeSerialNumber;
    identity.index = (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                     information.nFileIndexLow;
  }
  return identity;
}

bool sameFile(const FileIdentity& file, const FileIdentity& source) {
  return file.regular && source.regular && file.volume == source.volume &&
         file.index == source.index;
}

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { static_cast<void>(close()); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  [[nodiscard]] HANDLE get() const { return handle_; }
  [[nodiscard]] bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool close() {
    const bool closed = !valid() || CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens `name` only to look at it: any file, folder or device that exists.
// `flags` adds FILE_FLAG_OPEN_REPARSE_POINT to look at a link itself.
HANDLE openForInspection(const wchar_t* name, DWORD flags) {
  return CreateFileW(name, 0, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags,
                     nullptr);
}

bool writeAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
    if (WriteFile(file, bytes.data(), size, &written, nullptr) == 0 || written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// The length of the folder part of `path`, its last separator included.
std::size_t folderLength(const char* path) {
  std::size_t length = 0;
  for (std::size_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') {
      length = i + 1;
    }
  }
  return length;
}

// Writes the image over the file `name`, or creates it. Nothing is emptied
// first: the bytes go over the old ones from the start, and a disk file is
// cut to the image's length only after they are all in.
ImageWriteOutcome writeInPlace(const WideName& name, std::string_view bytes,
                               const FileIdentity& source) {
  Handle image(CreateFileW(name.get(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!image.valid()) {
    return ImageWriteOutcome::NotCreated;
  }
  const FileIdentity identity = identityOf(image.get());
  if (sameFile(identity, source)) {
    return ImageWriteOutcome::NamesSource;
  }
  const bool written =
      writeAll(image.get(), bytes) && (!identity.regular || SetEndOfFile(image.get()) != 0);
  return image.close() && written ? ImageWriteOutcome::Written : ImageWriteOutcome::NotWritten;
}

// The temporary file beside the image, "rezXXXX.tmp"; removed when let go
// of, unless it has taken the image's place.
class TemporaryImage {
 public:
  explicit TemporaryImage(const char* name) {
    char folder[WideNameCapacity];
    const std::size_t length = std::min(folderLength(name), sizeof folder - 2);
    std::memcpy(folder, name, length);
    std::memcpy(folder + length, length == 0 ? "." : "", length == 0 ? 2 : 1);
    if (GetTempFileNameW(WideName(folder).get(), L"rez", 0, pendingTemporary.path) != 0) {
      InterlockedExchange(&pendingTemporary.exists, 1);
      exists_ = true;
    }
  }
  ~TemporaryImage() { discard(); }
  TemporaryImage(const TemporaryImage&) = delete;
  TemporaryImage& operator=(const TemporaryImage&) = delete;

  [[nodiscard]] bool exists() const { return exists_; }
  [[nodiscard]] const wchar_t* path() const { return pendingTemporary.path; }

  // Writes `bytes` into it; false when any step fails. Opened so that the
  // interruption handler can still remove it while it is written.
  [[nodiscard]] bool fill(std::string_view bytes) const {
    Handle file(CreateFileW(path(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const bool written = file.valid() && writeAll(file.get(), bytes);
    return file.close() && written;
  }

  // It has taken the image's place.
  void keep() {
    InterlockedExchange(&pendingTemporary.exists, 0);
    exists_ = false;
  }

  void discard() {
    if (exists_) {
      static_cast<void>(DeleteFileW(path()));
      keep();
    }
  }

 private:
  bool exists_ = false;
};

// Puts the temporary file in the place of the entry `name`. Right before,
// the entry itself (a link not followed) is looked at on a handle: the
// source that someone has moved there is never replaced. ReplaceFile keeps
// the replaced file's attributes and security; a new image is simply moved
// into place.
Replacement replaceImage(const WideName& name, const TemporaryImage& temporary,
                         const FileIdentity& source) {
  Handle entry(openForInspection(name.get(), FILE_FLAG_OPEN_REPARSE_POINT));
  if (sameFile(identityOf(entry.get()), source)) {
    return Replacement::NamesSource;
  }
  const bool exists = entry.valid();
  static_cast<void>(entry.close());
  if ((exists && ReplaceFileW(name.get(), temporary.path(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0) ||
      MoveFileExW(temporary.path(), name.get(), MOVEFILE_REPLACE_EXISTING) != 0) {
    return Replacement::Done;
  }
  // A file in use or protected, a folder that lets files be written but not
  // replaced, another volume: in place, as before there was a temporary file.
  switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_NOT_SAME_DEVICE:
      return Replacement::Refused;
    default:
      return Replacement::Failed;
  }
}

ImageWriteOutcome writeThroughTemporary(const char* name, std::string_view bytes,
                                        const FileIdentity& source) {
  const WideName wide(name);
  TemporaryImage temporary(name);
  return rezaro::writeThroughTemporary(
      temporary, bytes, [&] { return replaceImage(wide, temporary, source); },
      [&] { return writeInPlace(wide, bytes, source); });
}

// What the image name is now: a disk file or nothing (replaced whole), or
// anything else (written in place). Links are followed, as an open follows them.
enum class ImageNameKind { Missing, Regular, Other };

ImageNameKind imageNameKind(const wchar_t* name, FileIdentity& identity) {
  const Handle handle(openForInspection(name, 0));
  if (!handle.valid()) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ImageNameKind::Missing
                                                                          : ImageNameKind::Other;
  }
  identity = identityOf(handle.get());
  return identity.regular ? ImageNameKind::Regular : ImageNameKind::Other;
}

}  // namespace

Utf8CommandLine::Utf8CommandLine(int count, wchar_t** wide) {
  for (int i = 0; i < count; ++i) {
    texts_.push_back(utf8FromWide(wide[i]));
  }
  for (std::string& text : texts_) {
    pointers_.push_back(text.data());
  }
  pointers_.push_back(nullptr);
}

void prepareProcess() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  static_cast<void>(SetConsoleCtrlHandler(removeTemporaryOnInterruption, TRUE));
}

UserLanguage userLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? UserLanguage::Japanese
                                                                    : UserLanguage::English;
}

SystemHost::~SystemHost() { closeSource(); }

StandardStream::~StandardStream() {
  if (consoleModeChanged_) {
    static_cast<void>(SetConsoleMode(console_, consoleMode_));
  }
}

TerminalFacts StandardStream::terminalFacts() {
  TerminalFacts facts;
  const HANDLE output =
      GetStdHandle(which_ == Which::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  facts.terminal =
      output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode) != 0;
  if (facts.terminal) {
    // Written in UTF-16, the console shows every character, whatever its code page.
    console_ = output;
    facts.codeset = "UTF-8";
    facts.coloursPossible = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 || enableColours(mode);
    facts.noColor = std::getenv("NO_COLOR");
    facts.term = std::getenv("TERM");
  }
  return facts;
}

// A console shows UTF-8, written in UTF-16; redirected output follows the
// console's output code page, or without a console the ANSI code page.
Charset StandardStream::localeCharset() {
  if (console_ != nullptr) {
    return Charset::Utf8;
  }
  const UINT consolePage = GetConsoleOutputCP();
  const UINT page = consolePage != 0 ? consolePage : GetACP();
  if (page == CP_UTF8) {
    return Charset::Utf8;
  }
  return page == 932 ? Charset::ShiftJis : Charset::Unknown;
}

// Lets the console take SGR sequences until the run ends.
bool StandardStream::enableColours(unsigned long mode) {
  if (SetConsoleMode(console_, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
    return false;
  }
  consoleMode_ = mode;
  consoleModeChanged_ = true;
  return true;
}

void StandardStream::write(const char* bytes, std::size_t size) {
  if (console_ == nullptr) {
    writeFile(bytes, size);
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

void StandardStream::writeConsoleUnits(const wchar_t* units, unsigned long count) {
  while (count > 0) {
    DWORD written = 0;
    if (WriteConsoleW(console_, units, count, &written, nullptr) == 0 || written == 0) {
      failed_ = true;
      return;
    }
    units += written;
    count -= written;
  }
}

// Redirected output carries names in the ANSI code page, as the narrow command
// line gives them: '?' for a character the code page lacks, never a look-alike
// ("best fit") that would name another file.
std::size_t StandardStream::encodeName(std::string_view& name, char* out, std::size_t room) {
  if (console_ != nullptr) {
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
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, static_cast<int>(used),
                                       out, static_cast<int>(room), nullptr, nullptr);
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

bool SystemHost::openSource(const char* name) {
  closeSource();
  std::FILE* file = _wfopen(WideName(name).get(), L"rb");
  if (file == nullptr) {
    return false;
  }
  sourceIdentity_ = identityOf(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
  // The stream's own buffer is the only one: reads go straight into it.
  static_cast<void>(std::setvbuf(file, nullptr, _IONBF, 0));
  source_ = file;
  return true;
}

ImageWriteOutcome SystemHost::writeImage(const char* name, std::string_view bytes) {
  const WideName wide(name);
  FileIdentity identity;
  switch (imageNameKind(wide.get(), identity)) {
    case ImageNameKind::Other:
      return writeInPlace(wide, bytes, sourceIdentity_);
    case ImageNameKind::Regular:
      if (sameFile(identity, sourceIdentity_)) {
        return ImageWriteOutcome::NamesSource;
      }
      // A read-only file: in place, where its open fails as ever.
      if ((GetFileAttributesW(wide.get()) & FILE_ATTRIBUTE_READONLY) != 0) {
        return writeInPlace(wide, bytes, sourceIdentity_);
      }
      break;
    case ImageNameKind::Missing:
      break;
  }
  if (folderLength(name) == std::strlen(name)) {
    return writeInPlace(wide, bytes, sourceIdentity_);  // no file name at all: it fails as ever
  }
  return writeThroughTemporary(name, bytes, sourceIdentity_);
}

}  // namespace rezaro
