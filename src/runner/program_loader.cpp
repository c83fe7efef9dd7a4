#include "runner/program_loader.h"

#include <string>
#include <vector>

#include "driver/command_line.h"
#include "source/byte_classes.h"

namespace rezaro {

namespace {

// The assembler's host for a source that is only to be run: the source comes
// through the real host, the image stays in memory, and the listing is kept
// instead of printed, in the form that the real console would show.
class InMemoryAssembly final : public Host, public ConsoleSink {
 public:
  InMemoryAssembly(Host& real, const TerminalFacts& facts) : real_(real), facts_(facts) {}

  bool openSource(const char* name) override { return real_.openSource(name); }
  std::size_t readSource(unsigned char* buffer, std::size_t room) override {
    return real_.readSource(buffer, room);
  }
  [[nodiscard]] bool sourceFailed() const override { return real_.sourceFailed(); }
  bool rewindSource() override { return real_.rewindSource(); }
  void closeSource() override { real_.closeSource(); }

  ImageWriteOutcome writeImage(const char* /*name*/, std::string_view /*bytes*/) override {
    return ImageWriteOutcome::Written;
  }

  ConsoleSink& console() override { return *this; }
  void write(const char* bytes, std::size_t size) override { listing.append(bytes, size); }
  TerminalFacts terminalFacts() override { return facts_; }
  std::size_t encodeName(std::string_view& name, char* out, std::size_t room) override {
    return real_.console().encodeName(name, out, room);
  }

  std::string listing;

 private:
  Host& real_;
  TerminalFacts facts_;
};

// The errors a listing shows: at most one a slot, and one behind slot 15.
int errorCount(const ListingRecord& listing) {
  int errors = 0;
  for (const SlotRecord& slot : listing.slots) {
    errors += slot.error != nullptr ? 1 : 0;
  }
  const bool extra = listing.extraStatement && listing.extraStatement->error != nullptr;
  return errors + (extra ? 1 : 0);
}

}  // namespace

bool namesImageFile(std::string_view name) {
  constexpr std::string_view Extension = ".ZIR";
  if (name.size() < Extension.size()) {
    return false;
  }
  const std::string_view ending = name.substr(name.size() - Extension.size());
  for (std::size_t i = 0; i < Extension.size(); ++i) {
    if (toUpperAscii(ending[i]) != Extension[i]) {
      return false;
    }
  }
  return true;
}

LoadedProgram loadImageFile(const char* name, Host& host) {
  LoadedProgram loaded;
  if (!host.openSource(name)) {
    loaded.problem = LoadProblem::NotOpened;
    return loaded;
  }
  // One byte more than the reader takes tells a longer file apart.
  std::string bytes(ImageFileLimit + 1, '\0');
  bytes.resize(host.readSource(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()));
  const bool failed = host.sourceFailed();
  host.closeSource();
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

LoadedProgram loadSourceFile(const char* name, Host& host, const TerminalFacts& facts) {
  InMemoryAssembly assembly(host, facts);
  // An image name of its own, so that no name is derived from the source's:
  // whatever the source is called, it assembles as it would to a given image.
  const RunOutcome outcome = runWords({"rezaro", name, "run.zir"}, assembly);
  LoadedProgram loaded;
  if (outcome.failure == RunFailure::SourceNotOpened) {
    loaded.problem = LoadProblem::NotOpened;
  } else if (outcome.failure == RunFailure::SourceNotRead) {
    loaded.problem = LoadProblem::NotRead;
  } else if (outcome.status != 0) {
    loaded.problem = LoadProblem::SourceErrors;
    loaded.listing = std::move(assembly.listing);
    loaded.errors = errorCount(outcome.listing);
  } else {
    loaded.program.settings = outcome.settings;
    for (std::size_t slot = 0; slot < loaded.program.codes.size(); ++slot) {
      loaded.program.codes[slot] = outcome.listing.slots[slot].code;
    }
  }
  return loaded;
}

}  // namespace rezaro
