#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/charset.h"

namespace rezaro {

// What the platform found out about standard output. The locale and the
// environment are looked at only once output is known to be a terminal.
struct TerminalFacts {
  bool terminal = false;
  std::string_view codeset;       // the character set of a terminal's locale
  bool coloursPossible = false;   // the terminal takes SGR sequences
  const char* noColor = nullptr;  // the NO_COLOR variable, if set
  const char* term = nullptr;     // the TERM variable, if set
  // When the locale could not be loaded (set, but not installed): the first
  // of LC_ALL, LC_CTYPE and LANG that is set, whose name still tells its
  // character set. `codeset` is then empty.
  const char* localeSetting = nullptr;
};

// Where the console's bytes finally go.
class ConsoleSink {
 public:
  virtual void write(const char* bytes, std::size_t size) = 0;

  // Whether a write has failed (a pipe that nobody reads any more, a full
  // disk), so that a long output can stop early. The assembler prints on.
  [[nodiscard]] virtual bool writeFailed() const { return false; }

  // What kind of console this is; asked once, when a Console is made.
  virtual TerminalFacts terminalFacts() { return {}; }

  // The character set of the user's locale, which rezaro-run's texts follow
  // whether or not this is a terminal; and the set that names from the
  // command line are held in before encodeName().
  virtual Charset localeCharset() { return Charset::Unknown; }
  virtual Charset namesCharset() { return localeCharset(); }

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

// What became of an image file that was to be written.
enum class ImageWriteOutcome {
  Written,
  NamesSource,  // the name leads to the source file: nothing was touched
  NotCreated,   // could not be created or opened: nothing was touched
  NotWritten,   // writing, flushing, closing or replacing failed
};

// The one seam through which the assembler reaches the world outside it: the
// source file, the image file and the console. The system's implementation
// talks to the operating system; the in-memory one serves tests, the fuzzer
// and the browser build. At most one source is open at a time.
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

  // Writes the image file `name` whole: `bytes` are its content, line ends
  // included. The host decides how an existing file is replaced; it never
  // writes over the source file.
  [[nodiscard]] virtual ImageWriteOutcome writeImage(const char* name, std::string_view bytes) = 0;

  virtual ConsoleSink& console() = 0;

 protected:
  Host() = default;
  ~Host() = default;
  Host(const Host&) = default;
  Host& operator=(const Host&) = default;
};

}  // namespace rezaro
