// Replays every checked-in fuzz input (seed corpus and regressions) through
// the same invariant checks as the fuzz targets, without libFuzzer, and makes
// sure that each check still catches the fault it exists for.
//
// Usage: rezaro_fuzz_replay FOLDER...   (every file below each folder is an input)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "check_invariants.h"
#include "diagnostics/messages.h"
#include "image_invariants.h"
#include "invariants.h"
#include "run_invariants.h"
#include "support/temp_folder.h"

namespace {

using rezaro::fuzz::CompletionRecord;
using rezaro::fuzz::PassRecord;

// Collects every regular file below `folder`, skipping names that begin with a dot, and sorts the
// paths so that the replay order and its FAIL lines are the same from run to run. A folder that
// does not exist makes the directory iterator throw.
std::vector<std::filesystem::path> inputsBelow(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".")) {
      inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

// Runs one input through all eleven fuzz checks and prints one FAIL line for each check whose text
// is not empty. The return value is the number of checks that failed for this input, from 0 to 11.
int replay(const std::filesystem::path& input) {
  const std::string source = rezaro::testing::readFile(input);
  int failures = 0;
  // Every check runs while the initializer list is built, before the loop looks at any result, so
  // an input's FAIL lines come out in list order only after all eleven checks have finished.
  for (const auto& [target, violation] :
       {std::pair{"assembly", rezaro::fuzz::checkAssembly(source)},
        std::pair{"assembly from a file", rezaro::fuzz::checkAssemblyFromFile(source)},
        std::pair{"embedded assembly", rezaro::fuzz::checkAssemblyEmbedded(source)},
        std::pair{"directive", rezaro::fuzz::checkDirective(source)},
        std::pair{"image reader", rezaro::fuzz::checkImageReader(source)},
        std::pair{"disassembly", rezaro::fuzz::checkDisassembly(source)},
        std::pair{"check readers", rezaro::fuzz::checkCheckReaders(source)},
        std::pair{"check spellings", rezaro::fuzz::checkCheckSpellings(source)},
        std::pair{"check evaluator", rezaro::fuzz::checkCheckEvaluator(source)},
        std::pair{"runner options", rezaro::fuzz::checkRunnerOptions(source)},
        std::pair{"trace", rezaro::fuzz::checkTrace(source)}}) {
    if (!violation.empty()) {
      std::printf("FAIL %s (%s): %s\n", input.string().c_str(), target, violation.c_str());
      ++failures;
    }
  }
  return failures;
}

// Replaces the first `from` in `text`; false when it is not there, so that a
// tampering that misses its target fails the self-test instead of passing.
bool replaceFirst(std::string& text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) {
    return false;
  }
  text.replace(at, from.size(), to);
  return true;
}

// Spells `code` as eight lines of "0" or "1", least significant bit first, the form in which the
// tamperings search PassRecord::image. For example, 0x31 gives 1,0,0,0,1,1,0,0.
std::string bitLines(int code) {
  std::string lines;
  for (int bit = 0; bit < 8; ++bit) {
    lines += (code >> bit) & 1 ? "1\n" : "0\n";
  }
  return lines;
}

// Slot 0 MOVA0001 (0x31), slot 1 JNCB with a warning, slot 2 an undefined
// mnemonic, slot 3 a warning then an error; the directive picks CLOCK=10, BEEP=0.
constexpr char Fixture[] =
    "mova 0001 ;@CLOCK=10BEEP=0\r\n"
    "JNCB\n"
    "XYZ\n"
    "MOVAB0021\n";
// A warning but no error, so that the image file is written.
constexpr char CleanFixture[] = ";@clock=1\nOUT0101\nJMPB0101\n";

// One deliberate fault put into a copy of a good PassRecord. `tamper` makes the change and returns
// false when it could not, and the check's violation must then contain `expected`.
struct PassTampering {
  const char* name;
  const char* expected;  // part of the violation the check must give
  std::function<bool(PassRecord&)> tamper;
};

// The same pattern for the completion check. Its tampering may change both records because
// checkCompletion reads the pass as well.
struct CompletionTampering {
  const char* name;
  const char* expected;
  std::function<bool(PassRecord&, CompletionRecord&)> tamper;
};

// The console bytes listed for the slot that holds the undefined mnemonic XYZ, ending in the
// library's message and two spaces. The tamperings use them to find that entry.
const std::string ErrorXyz =
    "\x83\x47\x83\x89\x81\x5b\x81\x46" + std::string(rezaro::messages::undefinedMnemonic) + "  ";

// Each lambda returns true only when its change took effect. Assignments are wrapped as `(x = v)
// != 0` and comma expressions end in `true` so that each body stays one expression. The beep
// tampering sets 1 where the fixture's directive chose BEEP=0. Each slot fills 16 image bytes,
// eight two-byte bit lines, so offset 2 * 16 is the first bit of slot 2, the undefined mnemonic.
const std::vector<PassTampering> passTamperings = {
    {"18 errors", "error count", [](PassRecord& p) { return (p.errorCount = 18) != 0; }},
    {"17 warnings", "warning count", [](PassRecord& p) { return (p.warningCount = 17) != 0; }},
    {"clock selection 3", "out of range",
     [](PassRecord& p) { return (p.clockSelection = 3) != 0; }},
    {"beep setting ignored", "disagree", [](PassRecord& p) { return (p.beepEnabled = 1) != 0; }},
    {"image one line short", "not 256", [](PassRecord& p) { return p.image.resize(254), true; }},
    {"forbidden code listed and imaged", "forbidden",
     [](PassRecord& p) {
       // The image and the listing are rewritten together, so the two still agree and only the
       // forbidden-code rule is broken. If either replacement finds nothing, the tampering reports
       // a miss.
       return replaceFirst(p.image, bitLines(0x31), bitLines(0x85)) &&
              replaceFirst(p.console, "31\x81iMOVA0001", "85\x81iMOVA0001");
     }},
    {"lower-case statement text", "statement text",
     [](PassRecord& p) { return replaceFirst(p.console, "MOVA0001", "MOVa0001"); }},
    {"ten-character statement text", "statement text",
     [](PassRecord& p) { return replaceFirst(p.console, "MOVA0001", "MOVA000111"); }},
    {"code entry after an error", "despite an error",
     [](PassRecord& p) { return replaceFirst(p.console, ErrorXyz, ErrorXyz + "00\x81iNOP\x81j"); }},
    {"slot 1 numbered 2", "slot 1",
     [](PassRecord& p) { return replaceFirst(p.console, "\r\n 1", "\r\n 2"); }},
    {"fifteen entries", "slot 15",
     [](PassRecord& p) {
       // Cuts the console just before the last line that starts with slot number 15, which leaves
       // fifteen entries. If no such line exists, the tampering reports a miss.
       const std::size_t last = p.console.rfind("\r\n15");
       return last != std::string::npos && (p.console.resize(last), true);
     }},
    {"an error not counted", "differ from the counts",
     [](PassRecord& p) { return --p.errorCount >= 0; }},
    {"erroneous slot imaged non-zero", "non-zero",
     [](PassRecord& p) { return p.image.replace(2 * 16, 2, "1\n"), true; }},
    {"listed code differs from the image", "differs from the image",
     [](PassRecord& p) { return replaceFirst(p.image, bitLines(0x31), bitLines(0x30)); }},
    {"code that the table does not give", "instruction table",
     [](PassRecord& p) {
       // Swaps 0x32 for 0x31 in both the image and the listing, keeping the two in agreement, so
       // that only the comparison against the instruction table can catch it.
       return replaceFirst(p.image, bitLines(0x31), bitLines(0x32)) &&
              replaceFirst(p.console, "31\x81iMOVA0001", "32\x81iMOVA0001");
     }},
};

// These run on the clean fixture, whose image file is written, so the tamperings on the file have
// bytes to damage. Writing `!(c.fileExists = false)` clears the flag and still returns true.
const std::vector<CompletionTampering> completionTamperings = {
    {"file one byte short", "413",
     [](PassRecord&, CompletionRecord& c) { return c.fileBytes.pop_back(), true; }},
    {"no file", "413", [](PassRecord&, CompletionRecord& c) { return !(c.fileExists = false); }},
    {"file's bit lines differ", "bit lines",
     [](PassRecord&, CompletionRecord& c) { return c.fileBytes[0] ^= 1, true; }},
    {"wrong clock line", "directive settings",
     [](PassRecord& p, CompletionRecord&) { return (p.clockSelection = 0) == 0; }},
    {"summary without the warning count", "summary",
     [](PassRecord& p, CompletionRecord&) { return (p.warningCount = 0) == 0; }},
    {"file written despite an error", "despite errors",
     [](PassRecord& p, CompletionRecord& c) {
       // Claims one error and puts a fixed one-error text in place of the completion's console,
       // leaving the written file untouched. checkCompletion must then object that a file exists
       // despite errors. The lambda returns false if the clean fixture produced no file.
       p.errorCount = 1;
       c.console =
           "\r\n1\x8c\xc2\x82\xcc\x83\x47\x83\x89\x81\x5b\x81i1\x8c\xc2\x82\xcc\x8cx\x8d\x90\x81j\r"
           "\n";
       return c.fileExists;
     }},
};

using rezaro::fuzz::DisassemblyRecord;
using rezaro::fuzz::ImageReading;

// The same tampering pattern for a reading of an image file and for a disassembly record.
struct ReadingTampering {
  const char* name;
  const char* expected;
  std::function<bool(ImageReading&)> tamper;
};

struct DisassemblyTampering {
  const char* name;
  const char* expected;
  std::function<bool(DisassemblyRecord&)> tamper;
};

// A slot no statement gives, a non-regular operand and a non-regular
// immediate; the slow clock, no beep.
const rezaro::ProgramImage ImageFixture = {{0x31, 0x85, 0xC0, 0x13},
                                           {rezaro::ClockSelection::Clock1, false}};

// The tamperings of a reading keep the bytes and change what was read, or
// the other way round.
const std::vector<ReadingTampering> readingTamperings = {
    {"code bit flipped", "another program",
     [](ImageReading& r) {
       // Flips the low bit of slot 3's code in the program that was read and leaves the bytes
       // alone. Returns false when the reading was an error rather than a program.
       auto* image = std::get_if<rezaro::ProgramImage>(&r.result);
       return image != nullptr && (image->codes[3] ^= 1, true);
     }},
    {"image file refused", "refused",
     [](ImageReading& r) {
       return r.result = rezaro::ImageError{rezaro::ImageProblem::BitExpected, 1}, true;
     }},
    {"damaged file accepted", "accepted",
     [](ImageReading& r) { return replaceFirst(r.bytes, "#TRUE#", "#TRUE"); }},
    {"bit problem on the beep line", "named on line",
     [](ImageReading& r) {
       r.bytes.pop_back();
       return r.result = rezaro::ImageError{rezaro::ImageProblem::BitExpected, 132}, true;
     }},
    {"missing line named too late", "fewer lines",
     [](ImageReading& r) {
       // Truncates the file to 300 bytes and claims a missing line at 102. The check must find
       // that line number wrong for a file this short.
       r.bytes.resize(300);
       return r.result = rezaro::ImageError{rezaro::ImageProblem::LineMissing, 102}, true;
     }},
    {"too long not said", "too long",
     [](ImageReading& r) {
       // Appends ImageFileLimit line feeds, which pushes the file past that limit, and reports an
       // extra line instead. The check must notice that the reading did not say the file is too
       // long.
       r.bytes += std::string(rezaro::ImageFileLimit, '\n');
       return r.result = rezaro::ImageError{rezaro::ImageProblem::ExtraLine, 133}, true;
     }},
};

const std::vector<DisassemblyTampering> disassemblyTamperings = {
    {"unwritable slot not reported", "not the ones reported",
     [](DisassemblyRecord& d) { return d.disassembly.unwritableSlots.clear(), true; }},
    {"source assembles to another image", "another image",
     [](DisassemblyRecord& d) {
       // Flips the low bit of slot 0 in the re-assembled image. Returns false when the assembly
       // produced no image.
       return d.assembled.image && (d.assembled.image->at(0) ^= 1, true);
     }},
    {"warning lost", "warns otherwise",
     [](DisassemblyRecord& d) { return !(d.assembled.warned[2] = false); }},
};

// Returns 0 only when the tampering took effect and its violation contains `expected`. Otherwise
// it prints why and counts one failure, so a tampering that missed its target cannot let the
// self-test pass silently.
int expectCaught(const char* name, bool tampered, const std::string& violation,
                 const char* expected) {
  if (tampered && violation.find(expected) != std::string::npos) {
    return 0;
  }
  std::printf("FAIL self-test '%s': %s\n", name,
              tampered ? ("got '" + violation + "'").c_str() : "tampering missed its target");
  return 1;
}

// Counts one failure, with the violation printed, when an untouched record does not pass its
// check.
int expectClean(const char* name, const std::string& violation) {
  if (violation.empty()) {
    return 0;
  }
  std::printf("FAIL self-test '%s': %s\n", name, violation.c_str());
  return 1;
}

// Builds the file bytes of ImageFixture and reads them back; the untouched reading must check
// clean. Each tampering then works on its own copy, so faults never pile up. The same is done for
// the disassembly record of the same image.
int imageSelfTest() {
  const std::string file = rezaro::testing::imageFileBytes(ImageFixture);
  const ImageReading reading{file, rezaro::readImage(file)};
  int failures = expectClean("untouched image file", rezaro::fuzz::checkImageReading(reading));
  for (const auto& [name, expected, tamper] : readingTamperings) {
    ImageReading broken = reading;
    const bool tampered = tamper(broken);
    failures += expectCaught(name, tampered, rezaro::fuzz::checkImageReading(broken), expected);
  }
  const DisassemblyRecord record = rezaro::fuzz::recordDisassembly(ImageFixture);
  failures += expectClean("untouched disassembly", rezaro::fuzz::checkDisassemblyRecord(record));
  for (const auto& [name, expected, tamper] : disassemblyTamperings) {
    DisassemblyRecord broken = record;
    const bool tampered = tamper(broken);
    failures +=
        expectCaught(name, tampered, rezaro::fuzz::checkDisassemblyRecord(broken), expected);
  }
  return failures;
}

// The pass tamperings use Fixture, which has errors, warnings and a directive. recordRun then
// refills both records from CleanFixture before the completion tamperings, because those need a
// written file. The untouched checks are concatenated, so text from either check fails the
// self-test.
int selfTest() {
  PassRecord pass;
  CompletionRecord completion;
  rezaro::fuzz::recordRun(Fixture, pass, completion);
  int failures =
      expectClean("untouched fixture",
                  rezaro::fuzz::checkPass(pass) + rezaro::fuzz::checkCompletion(pass, completion));
  for (const auto& [name, expected, tamper] : passTamperings) {
    PassRecord broken = pass;
    const bool tampered = tamper(broken);
    failures += expectCaught(name, tampered, rezaro::fuzz::checkPass(broken), expected);
  }
  rezaro::fuzz::recordRun(CleanFixture, pass, completion);
  failures +=
      expectClean("untouched clean fixture",
                  rezaro::fuzz::checkPass(pass) + rezaro::fuzz::checkCompletion(pass, completion));
  for (const auto& [name, expected, tamper] : completionTamperings) {
    PassRecord brokenPass = pass;
    CompletionRecord broken = completion;
    const bool tampered = tamper(brokenPass, broken);
    failures +=
        expectCaught(name, tampered, rezaro::fuzz::checkCompletion(brokenPass, broken), expected);
  }
  return failures;
}

}  // namespace

// The self-tests always run first, so checks that no longer catch their faults fail the build even
// when no folder is given. Exit status 0 needs no failures and at least one replayed input.
int main(int argc, char** argv) {
  int failures = selfTest() + imageSelfTest();
  std::size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& input : inputsBelow(argv[i])) {
      failures += replay(input);
      ++replayed;
    }
  }
  std::printf("%zu inputs replayed, %d failures\n", replayed, failures);
  // No input at all means the folders were wrong, not that all is well.
  return failures == 0 && replayed > 0 ? 0 : 1;
}
