#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "assembler/diagnostics.h"
#include "image/program_image.h"
#include "source/byte_source.h"
#include "source/directive_line.h"
#include "source/statement_reader.h"

namespace rezaro {

// How the reading of the source went.
enum class SourceRead {
  Whole,         // read to its end, or to the statement behind the last slot
  NotReadAgain,  // after the directive, it could not go back to its start: nothing assembled
  Failed,        // a read failed: the slots may hold a truncated program
};

struct AssembledSlot {
  std::uint8_t code = 0;  // 0 for NOP and for a statement that drew an error
  StatementText statement;
};

// Everything one assembly found, as data: no name, console or file in it.
struct Assembly {
  std::array<AssembledSlot, SlotCount> slots{};
  DirectiveSettings settings;
  // The statement behind the last slot, when it drew an error.
  std::optional<StatementText> extraStatement;
  // In the order found; a diagnostic's slot is SlotCount for the extra statement.
  std::vector<Diagnostic> diagnostics;
  DiagnosticCounts counts;
  SourceRead read = SourceRead::Whole;

  [[nodiscard]] bool drewError(int slot) const;
  [[nodiscard]] ProgramImage image() const;
};

// Told of the assembly's steps as they happen, so that a listing can be shown
// while a slow source is still being read. Each step only follows what the
// record already holds; replayAssembly() tells them again from a record.
class AssemblyObserver : public DiagnosticListener {
 public:
  virtual void listingStarts() {}
  virtual void slotStarts(int /*slot*/) {}
  void diagnosed(const Diagnostic& /*diagnostic*/) override {}
  virtual void slotAssembled(const Assembly& /*assembly*/, int /*slot*/) {}
  virtual void extraStatementRead(const Assembly& /*assembly*/) {}

 protected:
  AssemblyObserver() = default;
  ~AssemblyObserver() = default;
  AssemblyObserver(const AssemblyObserver&) = default;
  AssemblyObserver& operator=(const AssemblyObserver&) = default;
};

// Assembles the bytes that `source` gives, in one small buffer whatever the
// source's size: the directive on the first line, then a statement for each
// slot, then one more, which must be a NOP.
[[nodiscard]] Assembly assemble(ByteSource& source, AssemblyObserver* observer = nullptr);
[[nodiscard]] Assembly assemble(std::string_view bytes);

// Tells `observer` the steps of `assembly` in the order they happened.
void replayAssembly(const Assembly& assembly, AssemblyObserver& observer);

}  // namespace rezaro
