#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "diagnostics/console_text.h"
#include "source/directive_line.h"
#include "source/statement_reader.h"

namespace rezaro {

inline constexpr int SlotCount = 16;

// Why a run ended with the usage text, or None.
enum class RunFailure {
  None,
  Usage,  // a wrong command line or a help switch
  SourceNotOpened,
  SourceNotRead,     // a read or the rewind failed
  NameNotDerivable,  // no image name given, and the source name has no .ASM
  ImageNamesSource,
  ImageNotCreated,
  ImageNotWritten,
};

// What one slot of the listing came to: its code, its statement with the
// source line it stands on, and the catalogue texts of what it drew.
struct SlotRecord {
  std::uint8_t code = 0;
  StatementText statement;
  const ConsoleText* warning = nullptr;
  const ConsoleText* error = nullptr;
};

// The error drawn behind slot 15: a seventeenth statement, or the reader's
// verdict on it.
struct ExtraStatementRecord {
  std::uint64_t line = 0;
  const ConsoleText* error = nullptr;
};

struct ListingRecord {
  std::array<SlotRecord, SlotCount> slots{};
  std::optional<ExtraStatementRecord> extraStatement;
};

// A run as data, for a caller that shows it in its own way.
struct RunOutcome {
  int status = 0;  // the exit status
  RunFailure failure = RunFailure::None;
  DirectiveSettings settings;
  ListingRecord listing;
  std::optional<std::string> imageName;  // the name the image was written under, if any
};

}  // namespace rezaro
