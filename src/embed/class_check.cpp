// A class checked by rezaro-run's own check runner, on files held in memory.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "embed/kept_output.h"
#include "embed/rezaro.h"
#include "platform/folder_names.h"
#include "runner/check_runner.h"
#include "runner/exit_status.h"
#include "source/byte_source.h"
#include "source/file_reader.h"

namespace rezaro::embed {

namespace {

// Junit, and any value not listed, map to the core's Junit.
rezaro::ReportFormat reportOf(ReportFormat format) {
  switch (format) {
    case ReportFormat::Json:
      return rezaro::ReportFormat::Json;
    case ReportFormat::Csv:
      return rezaro::ReportFormat::Csv;
    case ReportFormat::Junit:
      break;
  }
  return rezaro::ReportFormat::Junit;
}

// The class's files, in a folder that holds only them.
class ClassFolder final : public FileReader {
 public:
  // A file without bytes is not kept, so that it cannot be opened.
  void keep(const ClassFile& file) {
    // Files are kept and looked up under fileInFolder of their names, so both sides match alike. A
    // name whose folder name is empty keeps nothing, and a later file of the same name replaces an
    // earlier one.
    if (const std::string name = fileInFolder(file.name); !name.empty() && file.bytes) {
      files_[name] = *file.bytes;
    }
  }

  bool open(const char* name) override {
    const auto found = files_.find(fileInFolder(name));
    if (found == files_.end()) {
      // A failed open also closes the file opened before it, so reads then return 0 and rewind
      // returns false.
      close();
      return false;
    }
    // Each open starts a new MemoryByteSource over the kept bytes.
    open_.emplace(found->second);
    return true;
  }
  void close() override { open_.reset(); }

  std::size_t read(unsigned char* buffer, std::size_t room) override {
    return open_ ? open_->read(buffer, room) : 0;
  }
  // Reads from memory do not fail.
  [[nodiscard]] bool failed() const override { return false; }
  bool rewind() override { return open_ && open_->rewind(); }

 private:
  std::map<std::string, std::string> files_;
  std::optional<MemoryByteSource> open_;
};

}  // namespace

ClassReport checkClass(const std::vector<ClassFile>& files, const std::optional<ClassFile>& checks,
                       ReportFormat format, Language language) {
  ClassFolder folder;
  RunnerOptions options;
  options.action = RunnerAction::Check;
  options.report = reportOf(format);
  // The checks file is kept before the class files, so a class file with the same folder name
  // replaces it.
  if (checks) {
    folder.keep(*checks);
    options.checksFile = checks->name;
  }
  for (const ClassFile& file : files) {
    folder.keep(file);
    options.files.emplace_back(file.name);
  }
  const TextForm form = language == Language::Japanese ? TextForm::Japanese : TextForm::English;
  // Only standard output reports a UTF-8 locale; its terminal facts go to the runner along with
  // the folder and the printers.
  KeptOutput standardOutput(Charset::Utf8);
  KeptOutput standardError;
  const TerminalFacts facts = standardOutput.terminalFacts();
  OutputBuffer output(standardOutput, false);
  OutputBuffer errorOutput(standardError, false);
  TextPrinter report(output, form);
  TextPrinter errorTexts(errorOutput, form);
  const std::optional<CheckRun> run =
      evaluateFiles(options, {folder, standardOutput, facts, output, report, errorTexts, form});
  // With no run, the result is the refused-usage status and an empty report.
  if (!run) {
    return {UsageRefusedExitStatus, {}};
  }
  return {run->status(), machineReport(*run, options.report, form)};
}

}  // namespace rezaro::embed
