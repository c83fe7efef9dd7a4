#pragma once

// REZaro's embedding API: one run of the assembler on bytes in memory, given
// back as data. Only standard headers: nothing of the assembler's insides.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rezaro::embed {

// Why a run ended with the usage text and status 255, or None.
enum class Failure {
  None,
  Usage,  // no source name, too many names, or a help switch
  SourceNotOpened,
  SourceNotRead,     // a read of the source failed, or it could not be read again
  NameNotDerivable,  // no image name given, and the source name does not end in .ASM
  ImageNamesSource,  // the image name leads to the source file
  ImageNotCreated,
  ImageNotWritten,
};

// A problem that a statement drew; each is one text of the message catalogue.
enum class Diagnostic {
  DoubleByteCharacter,
  InvalidInstruction,
  UndefinedMnemonic,
  ImmediateRequired,
  NopTakesNoImmediate,
  ImmediateNotFourBinaryDigits,
  ExtraStatement,
  NonRegularOperand,    // a warning
  NonRegularImmediate,  // a warning
};

// True for the two warnings; every other diagnostic is an error.
[[nodiscard]] bool isWarning(Diagnostic diagnostic);
// The text that the listing prints, in UTF-8.
[[nodiscard]] std::string_view japaneseText(Diagnostic diagnostic);
// What it means, in English.
[[nodiscard]] std::string_view englishText(Diagnostic diagnostic);

// The image's clock, as the directive on the source's first line chose it.
enum class Clock { Manual, OneHertz, TenHertz };

struct Settings {
  Clock clock = Clock::Manual;
  bool beep = true;
};

// What one of the sixteen slots came to.
struct Slot {
  std::uint8_t code = 0;   // 0 for NOP and for a statement that drew an error
  std::uint64_t line = 0;  // the source line of its statement; 0 behind the end of the source
  // As the listing shows it: "NOP" also behind the end of the source and for a
  // rejected statement; empty when the pass did not run.
  std::string statement;
  std::vector<Diagnostic> diagnostics;  // in the order printed: at most a warning, then an error
};

// An error reported behind slot 15: a seventeenth statement, or what the
// reader found wrong with it.
struct ExtraStatement {
  std::uint64_t line = 0;
  Diagnostic diagnostic = Diagnostic::ExtraStatement;
};

// One run of the assembler, as an embedding program sees it.
struct Assembly {
  std::string console;               // exactly what a pipe would receive
  std::optional<std::string> image;  // the image file's bytes, when one was written
  std::string imageName;             // the name it was written under: given or derived
  int status = 0;                    // the exit status
  Failure failure = Failure::None;
  Settings settings;  // the directive's; the defaults when the source was not opened
  std::array<Slot, 16> slots;
  std::optional<ExtraStatement> extraStatement;
};

// Runs `rezaro sourceName [imageName]` as it would run in a folder that holds
// only the file `sourceName` with `sourceBytes`, all in memory.
[[nodiscard]] Assembly assemble(std::string_view sourceBytes, std::string_view sourceName,
                                std::optional<std::string_view> imageName = std::nullopt);

}  // namespace rezaro::embed
