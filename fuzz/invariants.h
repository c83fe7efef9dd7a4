#pragma once

#include <string>
#include <string_view>

// Invariants that every run of the assembler keeps, whatever bytes it reads.
// Shared by the libFuzzer targets and by the replay test; each check returns
// the first broken invariant, or an empty text when all hold.
namespace rezaro::fuzz {

// What the assembly pass left behind for one source, captured in memory.
struct PassRecord {
  std::string source;
  bool ranToEnd = true;
  std::string console;  // the bytes printed, line feeds as CR LF
  std::string image;    // the bit lines of the pass's codes, single line feeds
  int errorCount = 0;
  int warningCount = 0;
  int clockSelection = 0;
  int beepEnabled = 1;
};

// What the completion step left behind after that pass.
struct CompletionRecord {
  bool summarised = true;  // false: the image could not be written
  std::string console;     // only the bytes the completion printed
  bool fileExists = false;
  std::string fileBytes;
};

struct Settings {
  int clockSelection = 0;
  int beepEnabled = 1;
};

// The settings that the first line's directive chooses, worked out here on
// plain strings, apart from the assembler's own scan.
Settings expectedDirective(std::string_view source);

// Runs the pass from the initial state on `source`, then the completion, both
// in memory, and checks both.
std::string checkAssembly(std::string_view source);
// The same bytes from a real file in a scratch folder made once per process
// must give the run that they give from memory.
std::string checkAssemblyFromFile(std::string_view source);
// The embedding API must give the run that the assembler gives in memory.
std::string checkAssemblyEmbedded(std::string_view source);
// Runs the directive scan alone on `source` from the initial settings.
std::string checkDirective(std::string_view source);

// The parts of checkAssembly, on captured records (the replay test feeds them
// broken records to see that each check bites).
void recordRun(std::string_view source, PassRecord& pass, CompletionRecord& completion);
std::string checkPass(const PassRecord& pass);
std::string checkCompletion(const PassRecord& pass, const CompletionRecord& completion);

// Prints the violation and the input to stderr and aborts, so that the fuzzer
// keeps the input as a crash.
[[noreturn]] void abortOnViolation(const std::string& violation, std::string_view input);

}  // namespace rezaro::fuzz
