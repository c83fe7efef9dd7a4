#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/console_style.h"

namespace rezaro {

// Where the console's bytes finally go.
class ConsoleSink {
 public:
  virtual void write(const char* bytes, std::size_t size) = 0;

  // How this console shows what is printed; asked once, when a Console is made.
  virtual ConsoleStyle style() { return {}; }

  // Puts the front of `name`, a name from the command line, into `out` in the
  // form this console shows names, and advances `name` past what it took: at
  // least one character when `out` has room for 8 bytes. Names pass as given
  // unless the host keeps them in another form than its console shows.
  virtual std::size_t encodeName(std::string_view& name, char* out, std::size_t room) {
    const std::size_t size = name.size() < room ? name.size() : room;
    std::memcpy(out, name.data(), size);
    name.remove_prefix(size);
    return size;
  }

 protected:
  ConsoleSink() = default;
  ~ConsoleSink() = default;
  ConsoleSink(const ConsoleSink&) = default;
  ConsoleSink& operator=(const ConsoleSink&) = default;
};

// What an image name names, as far as writing the image is concerned.
enum class ImageNameKind {
  RegularOrMissing,  // replaced whole through a temporary file beside it
  Other,             // a device, a FIFO, a folder: opened and written in place
};

// The one seam through which the assembler reaches the world outside it: the
// source file, the image file and the console. The system's implementation
// talks to the operating system; the in-memory one serves tests, the fuzzer
// and the browser build. At most one source and one image are open at a time.
class Host {
 public:
  // The source, read in binary. read() fills as much of `buffer` as the input
  // allows: fewer than `room` bytes means the input has ended there, or failed.
  [[nodiscard]] virtual bool openSource(const char* name) = 0;
  [[nodiscard]] virtual std::size_t readSource(unsigned char* buffer, std::size_t room) = 0;
  [[nodiscard]] virtual bool sourceFailed() const = 0;
  // Back to the first byte; false when the source cannot go back.
  [[nodiscard]] virtual bool rewindSource() = 0;
  virtual void closeSource() = 0;

  // True when `name` is the open source file itself, through any path or
  // link; a device is never the source.
  [[nodiscard]] virtual bool namesSource(const char* name) = 0;
  [[nodiscard]] virtual ImageNameKind imageNameKind(const char* name) = 0;
  // Creates a new temporary file beside the file that `name` names and opens
  // it for writing; false when none can be created there.
  [[nodiscard]] virtual bool createTemporaryImage(const char* name) = 0;
  // Creates or empties `name` itself and opens it for writing.
  [[nodiscard]] virtual bool openImageInPlace(const char* name) = 0;
  [[nodiscard]] virtual bool writeImage(const char* bytes, std::size_t size) = 0;
  // Flushes and closes the open image file.
  [[nodiscard]] virtual bool closeImage() = 0;
  // Puts the closed temporary file in the place of the file it was made
  // beside, keeping the permission bits of a file it replaces.
  [[nodiscard]] virtual bool replaceImage() = 0;
  // Closes and removes the temporary file, if one is left.
  virtual void discardTemporaryImage() = 0;

  virtual ConsoleSink& console() = 0;

 protected:
  Host() = default;
  ~Host() = default;
  Host(const Host&) = default;
  Host& operator=(const Host&) = default;
};

}  // namespace rezaro
