#include "runner/check_runner.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "checks/check_reader.h"
#include "runner/check_exports.h"
#include "runner/program_loader.h"
#include "runner/runner.h"

namespace rezaro {

namespace {

namespace texts = runner_texts;

// A file read whole, or why it was not.
struct FileBytes {
  FileProblem problem = FileProblem::None;
  std::string bytes;
};

FileBytes readWholeFile(const std::string& name, Host& host) {
  FileBytes file;
  if (!host.openSource(name.c_str())) {
    file.problem = FileProblem::NotOpened;
    return file;
  }
  char chunk[1 << 16];
  std::size_t got = 0;
  do {
    got = host.readSource(reinterpret_cast<unsigned char*>(chunk), sizeof chunk);
    file.bytes.append(chunk, got);
  } while (got == sizeof chunk);
  if (host.sourceFailed()) {
    file.problem = FileProblem::NotRead;
  }
  host.closeSource();
  return file;
}

// The source already read, handed to the assembler as if from its file.
class ReadSource final : public Host {
 public:
  ReadSource(std::string_view bytes, Host& real) : bytes_(bytes), real_(real) {}

  bool openSource(const char* /*name*/) override {
    position_ = 0;
    return true;
  }
  std::size_t readSource(unsigned char* buffer, std::size_t room) override {
    const std::size_t size = std::min(room, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, size);
    position_ += size;
    return size;
  }
  [[nodiscard]] bool sourceFailed() const override { return false; }
  bool rewindSource() override {
    position_ = 0;
    return true;
  }
  void closeSource() override {}
  ImageWriteOutcome writeImage(const char* /*name*/, std::string_view /*bytes*/) override {
    return ImageWriteOutcome::Written;
  }
  ConsoleSink& console() override { return real_.console(); }

 private:
  std::string_view bytes_;
  Host& real_;
  std::size_t position_ = 0;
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

  int run() {
    if (options_.checksFile && !readSharedChecks(std::string(*options_.checksFile))) {
      return UsageRefused;
    }
    // A checks file with a malformed line judges nothing.
    if (run_.malformed.empty()) {
      for (const std::string_view name : options_.files) {
        run_.files.push_back(checkFile(std::string(name)));
      }
    }
    report();
    return run_.status();
  }

 private:
  bool readSharedChecks(const std::string& name) {
    const FileBytes file = readWholeFile(name, io_.host);
    if (file.problem != FileProblem::None) {
      io_.errors.print(
          file.problem == FileProblem::NotOpened ? texts::fileNotOpened : texts::fileNotRead,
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
    judge(file, loaded);
    return file;
  }

  // The file's program; a source's own checks go into `file` on the way.
  LoadedProgram loadWithOwnChecks(CheckedFile& file) {
    if (namesImageFile(file.name)) {
      return loadImageFile(file.name.c_str(), io_.host);
    }
    const FileBytes source = readWholeFile(file.name, io_.host);
    file.problem = source.problem;
    if (source.problem != FileProblem::None) {
      return {};
    }
    CheckList own = readSourceChecks(source.bytes);
    noteMalformed(file.name, own.errors);
    addChecks(file, std::move(own.checks), file.name, false);
    ReadSource read(source.bytes, io_.host);
    return loadSourceFile(file.name.c_str(), read, io_.outputFacts);
  }

  // Every check of `file` on its program, unless the program could not be had.
  static void judge(CheckedFile& file, const LoadedProgram& loaded) {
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

  void report() {
    if (options_.report == ReportFormat::Json) {
      io_.output.appendText(checkReportJson(run_, io_.jsonForm) + "\n");
    } else if (options_.report == ReportFormat::Junit) {
      io_.output.append(checkReportJunit(run_, io_.jsonForm));
    } else if (options_.report == ReportFormat::Csv) {
      io_.output.append(checkReportCsv(run_));
    } else if (run_.files.size() == options_.files.size()) {
      writeCheckReport(run_, io_.report);
    }
  }

  const RunnerOptions& options_;
  const CheckIo& io_;
  std::vector<Check> shared_;
  CheckRun run_;
};

}  // namespace

int runChecks(const RunnerOptions& options, const CheckIo& io) {
  return CheckRunner(options, io).run();
}

}  // namespace rezaro
