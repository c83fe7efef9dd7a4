/*
 * Loads a program for rezaro-run from an image file or a source. Image files are read in one
 * piece, at most one byte past ImageFileLimit, and handed to readImage. Sources are assembled from
 * the FileReader, and programOf turns the assembly into an image or, when it drew errors, into a
 * captured listing with its error count. ListingCapture stands in for the console, so
 * printFailedAssembly's output lands in a string while terminal facts and name encoding still come
 * from the real console.
 */
#include "runner/program_loader.h"

#include <string>
#include <vector>

#include "assembler/assembly.h"
#include "diagnostics/console.h"
#include "listing/listing_printer.h"
#include "source/byte_classes.h"

namespace rezaro {

namespace {

// A console that keeps the listing instead of printing it, in the form that
// the real console would show.
class ListingCapture final : public ConsoleSink {
 public:
  ListingCapture(ConsoleSink& real, const TerminalFacts& facts) : real_(real), facts_(facts) {}

  // Every byte the console writes is kept in `listing`; nothing reaches the real console.
  void write(const char* bytes, std::size_t size) override { listing.append(bytes, size); }
  TerminalFacts terminalFacts() override { return facts_; }
  // Names are encoded as the real console would encode them, so the kept listing matches what it
  // would print.
  std::size_t encodeName(std::string_view& name, char* out, std::size_t room) override {
    return real_.encodeName(name, out, room);
  }

  std::string listing;

 private:
  ConsoleSink& real_;
  TerminalFacts facts_;
};

std::string listingOf(const Assembly& assembly, const char* name, ConsoleSink& real,
                      const TerminalFacts& facts) {
  ListingCapture capture(real, facts);
  {
    // The Console lives in its own scope, so it is destroyed before the listing is moved out of
    // the capture.
    Console console(capture);
    printFailedAssembly(console, assembly, name);
  }
  return std::move(capture.listing);
}

// The errors a listing shows: at most one a slot, and one behind slot 15.
int errorCount(const Assembly& assembly) {
  // Example: errors drawn on slots 2 and 7 plus an extra statement give 3.
  int errors = assembly.extraStatement ? 1 : 0;
  for (int slot = 0; slot < SlotCount; ++slot) {
    errors += assembly.drewError(slot) ? 1 : 0;
  }
  return errors;
}

}  // namespace

bool namesImageFile(std::string_view name) {
  constexpr std::string_view Extension = ".ZIR";
  // A name shorter than the extension, such as "a.z", can never end in it.
  if (name.size() < Extension.size()) {
    return false;
  }
  const std::string_view ending = name.substr(name.size() - Extension.size());
  for (std::size_t i = 0; i < Extension.size(); ++i) {
    // Only the name's bytes are upper-cased, against an extension already in upper case, so
    // "prog.zir" and "PROG.Zir" both match.
    if (toUpperAscii(ending[i]) != Extension[i]) {
      return false;
    }
  }
  return true;
}

LoadedProgram loadImageFile(const char* name, FileReader& files) {
  LoadedProgram loaded;
  if (!files.open(name)) {
    loaded.problem = LoadProblem::NotOpened;
    return loaded;
  }
  // One byte more than the reader takes tells a longer file apart.
  std::string bytes(ImageFileLimit + 1, '\0');
  // The string shrinks to the count actually read, so a file longer than ImageFileLimit arrives
  // one byte too long and readImage can refuse it.
  bytes.resize(files.read(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()));
  const bool failed = files.failed();
  files.close();
  // A failed read is reported as NotRead even if some bytes came in.
  if (failed) {
    loaded.problem = LoadProblem::NotRead;
    return loaded;
  }
  const std::variant<ProgramImage, ImageError> read = readImage(bytes);
  if (const ImageError* error = std::get_if<ImageError>(&read)) {
    loaded.problem = LoadProblem::Malformed;
    loaded.imageError = *error;
  } else {
    loaded.program = std::get<ProgramImage>(read);
  }
  return loaded;
}

LoadedProgram loadSourceFile(const char* name, FileReader& files, ConsoleSink& console,
                             const TerminalFacts& facts) {
  LoadedProgram loaded;
  if (!files.open(name)) {
    loaded.problem = LoadProblem::NotOpened;
    return loaded;
  }
  // The file stays open only while assemble reads it.
  const Assembly assembly = assemble(files);
  files.close();
  return programOf(assembly, name, console, facts);
}

LoadedProgram programOf(const Assembly& assembly, const char* name, ConsoleSink& console,
                        const TerminalFacts& facts) {
  LoadedProgram loaded;
  // A source not read whole counts as unread, even if what was read drew no errors.
  if (assembly.read != SourceRead::Whole) {
    loaded.problem = LoadProblem::NotRead;
  } else if (assembly.counts.errorCount != 0) {
    loaded.problem = LoadProblem::SourceErrors;
    loaded.listing = listingOf(assembly, name, console, facts);
    loaded.errors = errorCount(assembly);
  } else {
    loaded.program = assembly.image();
  }
  return loaded;
}

}  // namespace rezaro
