// A class checked by rezaro-run's own check runner, on files held in memory.
#include <string>
#include <vector>

#include "embed/rezaro.h"
#include "platform/memory_host.h"
#include "runner/check_runner.h"
#include "runner/exit_status.h"

namespace rezaro::embed {

namespace {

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

void keep(MemoryHost& host, const ClassFile& file) {
  if (const std::string name = MemoryHost::fileName(file.name.c_str());
      !name.empty() && file.bytes) {
    host.files[name] = *file.bytes;
  }
}

}  // namespace

ClassReport checkClass(const std::vector<ClassFile>& files, const std::optional<ClassFile>& checks,
                       ReportFormat format, Language language) {
  MemoryHost host;
  host.charset = Charset::Utf8;
  MemoryHost errors;
  RunnerOptions options;
  options.action = RunnerAction::Check;
  options.report = reportOf(format);
  if (checks) {
    keep(host, *checks);
    options.checksFile = checks->name;
  }
  for (const ClassFile& file : files) {
    keep(host, file);
    options.files.emplace_back(file.name);
  }
  const TextForm form = language == Language::Japanese ? TextForm::Japanese : TextForm::English;
  const TerminalFacts facts = host.terminalFacts();
  OutputBuffer output(host, false);
  OutputBuffer errorOutput(errors, false);
  TextPrinter report(output, form);
  TextPrinter errorTexts(errorOutput, form);
  const std::optional<CheckRun> run =
      evaluateFiles(options, {host, facts, output, report, errorTexts, form});
  if (!run) {
    return {UsageRefusedExitStatus, {}};
  }
  return {run->status(), machineReport(*run, options.report, form)};
}

}  // namespace rezaro::embed
