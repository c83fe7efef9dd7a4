#pragma once

#include <string>
#include <string_view>

#include "assembler/assembly.h"
#include "image/image_reader.h"
#include "image/program_image.h"
#include "platform/host.h"
#include "source/file_reader.h"

namespace rezaro {

enum class LoadProblem {
  None,
  NotOpened,
  NotRead,
  Malformed,     // an image file that the reader refuses: `imageError` says where
  SourceErrors,  // a source that drew errors: `listing` is what rezaro prints for it
};

struct LoadedProgram {
  LoadProblem problem = LoadProblem::None;
  ProgramImage program;
  ImageError imageError{ImageProblem::TooLong, 0};
  std::string listing;
  int errors = 0;  // SourceErrors: how many the listing shows
};

// A name ending in ".zir", in any letter case, names an image file; any other
// names a source.
[[nodiscard]] bool namesImageFile(std::string_view name);

// Reads the image file `name` from `files`, never more than one byte beyond
// what an image file may hold.
[[nodiscard]] LoadedProgram loadImageFile(const char* name, FileReader& files);

// Assembles the source `name` as `rezaro name` would, reading it from `files`
// but writing nothing: the listing that rezaro would print on `console`, in
// the form that a console with `facts` shows, is kept for a source with errors.
[[nodiscard]] LoadedProgram loadSourceFile(const char* name, FileReader& files,
                                           ConsoleSink& console, const TerminalFacts& facts);

// The program of an assembly of the source `name`, or its problem, as
// loadSourceFile() gives it; `console` encodes the name in the listing.
[[nodiscard]] LoadedProgram programOf(const Assembly& assembly, const char* name,
                                      ConsoleSink& console, const TerminalFacts& facts);

}  // namespace rezaro
