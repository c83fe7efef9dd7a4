#include "runner/check_runner.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "checks/check_reader.h"
#include "runner/check_exports.h"
#include "runner/check_report.h"
#include "runner/exit_status.h"
#include "runner/program_loader.h"

namespace rezaro {

namespace {

// A file read whole, or why it was not.
struct FileBytes {
  FileProblem problem = FileProblem::None;
  std::string bytes;
};

FileBytes readWholeFile(const std::string& name, FileReader& files) {
  FileBytes file;
  if (!files.open(name.c_str())) {
    file.problem = FileProblem::NotOpened;
    return file;
  }
  char chunk[1 << 16];
  std::size_t got = 0;
  do {
    got = files.read(reinterpret_cast<unsigned char*>(chunk), sizeof chunk);
    file.bytes.append(chunk, got);
  } while (got == sizeof chunk);
  if (files.failed()) {
    file.problem = FileProblem::NotRead;
  }
  files.close();
  return file;
}

// The source as the assembler reads it, its checks read from the same bytes
// on the way, each byte once, so that the source is read once and in bounded
// memory.
class CheckedSource final : public ByteSource {
 public:
  CheckedSource(ByteSource& source, CheckLineReader& checks) : source_(source), checks_(checks) {}

  std::size_t read(unsigned char* buffer, std::size_t room) override {
    const std::size_t size = source_.read(buffer, room);
    ended_ = size < room;
    // Bytes read again after a rewind have been looked at already.
    const std::uint64_t end = position_ + size;
    if (end > checked_) {
      const auto fresh = static_cast<std::size_t>(end - checked_);
      checks_.read(std::string_view(reinterpret_cast<const char*>(buffer) + size - fresh, fresh));
      checked_ = end;
    }
    position_ = end;
    return size;
  }
  [[nodiscard]] bool failed() const override { return source_.failed(); }
  bool rewind() override {
    position_ = 0;
    ended_ = false;
    return source_.rewind();
  }

  // Reads on to the end, or to the Ctrl-Z that ends the checks, behind where
  // the assembler stopped.
  void readRest() {
    unsigned char chunk[1 << 14];
    while (!ended_ && !checks_.ended()) {
      static_cast<void>(read(chunk, sizeof chunk));
    }
  }

 private:
  ByteSource& source_;
  CheckLineReader& checks_;
  std::uint64_t position_ = 0;  // of the next byte to read
  std::uint64_t checked_ = 0;   // the bytes that the checks have seen
  bool ended_ = false;
};

FileProblem problemOf(LoadProblem problem) {
  switch (problem) {
    case LoadProblem::NotOpened:
      return FileProblem::NotOpened;
    case LoadProblem::NotRead:
      return FileProblem::NotRead;
    case LoadProblem::Malformed:
      return FileProblem::NotAnImage;
    case LoadProblem::SourceErrors:
      return FileProblem::NotAssembled;
    case LoadProblem::None:
      break;
  }
  return FileProblem::None;
}

class CheckRunner {
 public:
  CheckRunner(const RunnerOptions& options, const CheckIo& io) : options_(options), io_(io) {}

  // Every check judged, or nothing when the checks file cannot be read.
  std::optional<CheckRun> evaluate() {
    if (options_.checksFile && !readSharedChecks(std::string(*options_.checksFile))) {
      return std::nullopt;
    }
    // A checks file with a malformed line judges nothing.
    if (run_.malformed.empty()) {
      for (const std::string_view name : options_.files) {
        run_.files.push_back(checkFile(std::string(name)));
      }
    }
    return std::move(run_);
  }

 private:
  bool readSharedChecks(const std::string& name) {
    const FileBytes file = readWholeFile(name, io_.files);
    if (file.problem != FileProblem::None) {
      io_.errors.print(file.problem == FileProblem::NotOpened ? runner_texts::fileNotOpened
                                                              : runner_texts::fileNotRead,
                       {{name, true}});
      return false;
    }
    CheckList list = readChecksFile(file.bytes);
    noteMalformed(name, list.errors);
    shared_ = std::move(list.checks);
    return true;
  }

  void noteMalformed(const std::string& name, const std::vector<CheckLineError>& errors) {
    for (const CheckLineError& error : errors) {
      run_.malformed.push_back({name, error});
      printMalformedCheck(run_.malformed.back(), io_.errors);
    }
  }

  CheckedFile checkFile(const std::string& name) {
    CheckedFile file;
    file.name = name;
    const LoadedProgram loaded = loadWithOwnChecks(file);
    addChecks(file, shared_, std::string(options_.checksFile.value_or("")), true);
    evaluateChecks(file, loaded);
    return file;
  }

  // The file's program; a source's own checks go into `file` on the way.
  LoadedProgram loadWithOwnChecks(CheckedFile& file) {
    if (namesImageFile(file.name)) {
      return loadImageFile(file.name.c_str(), io_.files);
    }
    FileReader& source = io_.files;
    if (!source.open(file.name.c_str())) {
      file.problem = FileProblem::NotOpened;
      return {};
    }
    CheckLineReader checks = sourceCheckReader();
    CheckedSource checked(source, checks);
    const Assembly assembly = assemble(checked);
    checked.readRest();
    const bool failed = source.failed();
    source.close();
    if (failed) {
      file.problem = FileProblem::NotRead;
      return {};
    }
    CheckList own = checks.finish();
    noteMalformed(file.name, own.errors);
    addChecks(file, std::move(own.checks), file.name, false);
    return programOf(assembly, file.name.c_str(), io_.console, io_.outputFacts);
  }

  // Every check of `file` on its program, unless the program could not be had.
  static void evaluateChecks(CheckedFile& file, const LoadedProgram& loaded) {
    if (file.problem == FileProblem::None) {
      file.problem = problemOf(loaded.problem);
      file.errors = loaded.errors;
      file.imageError = loaded.imageError;
    }
    if (file.problem != FileProblem::None) {
      return;
    }
    const Processor processor(loaded.program.codes);
    for (JudgedCheck& judged : file.checks) {
      judged.outcome = evaluateCheck(judged.check, processor);
    }
  }

  static void addChecks(CheckedFile& file, std::vector<Check> checks, const std::string& writtenIn,
                        bool fromChecksFile) {
    for (Check& check : checks) {
      file.checks.push_back({std::move(check), writtenIn, fromChecksFile, {}});
    }
  }

  const RunnerOptions& options_;
  const CheckIo& io_;
  std::vector<Check> shared_;
  CheckRun run_;
};

}  // namespace

std::optional<CheckRun> evaluateFiles(const RunnerOptions& options, const CheckIo& io) {
  return CheckRunner(options, io).evaluate();
}

std::string machineReport(const CheckRun& run, ReportFormat format, TextForm form) {
  switch (format) {
    case ReportFormat::Json:
      return checkReportJson(run, form) + "\r\n";
    case ReportFormat::Junit:
      return checkReportJunit(run, form);
    case ReportFormat::Csv:
      return checkReportCsv(run);
    case ReportFormat::Text:
      break;
  }
  return {};
}

int checkFiles(const RunnerOptions& options, const CheckIo& io) {
  const std::optional<CheckRun> run = evaluateFiles(options, io);
  if (!run) {
    return UsageRefusedExitStatus;
  }
  if (options.report != ReportFormat::Text) {
    io.output.append(machineReport(*run, options.report, io.jsonForm));
  } else if (run->files.size() == options.files.size()) {
    writeCheckReport(*run, io.report);
  }
  return run->status();
}

}  // namespace rezaro
