#pragma once

#include <string>
#include <string_view>

// Invariants of the check reader and the check evaluator, whatever bytes they
// are given. Shared by their libFuzzer targets and by the replay test; each
// check returns the first broken invariant, or an empty text when all hold.
namespace rezaro::fuzz {

// The bytes, each line made a comment, read as a source and as a checks file
// give the same checks and the same refusals; every refusal names a line that
// exists, a column within it and the word that stands there.
std::string checkCheckReaders(std::string_view bytes);

// Each check of the bytes (a checks file), written back in another spelling
// that the grammar allows (letter case, blanks, clause order, pc in binary or
// decimal, the optional parts), reads as the same check.
std::string checkCheckSpellings(std::string_view bytes);

// The first sixteen bytes are a program's codes (missing ones 0), the rest a
// checks file: each check that names no clock past a few hundred thousand is
// judged by the evaluator as a plain clock-by-clock run of a processor written
// here judges it.
std::string checkCheckEvaluator(std::string_view bytes);

}  // namespace rezaro::fuzz
