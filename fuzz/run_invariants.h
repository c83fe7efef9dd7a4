#pragma once

#include <string>
#include <string_view>

// Invariants of rezaro-run's command line and of its traces, whatever bytes
// they are given. Shared by their libFuzzer targets and by the replay test;
// each check returns the first broken invariant, or an empty text when all
// hold.
namespace rezaro::fuzz {

// The bytes, split at each NUL, are the arguments behind the program's name.
// A command line read is within its limits, and its clocks, switches and
// files are those its words say, read again here; a refused one names words
// that it was given.
std::string checkRunnerOptions(std::string_view bytes);

// The first sixteen bytes are a program's codes (missing ones 0); the next
// chooses CSV or VCD and the clock setting, the next two the clocks to run
// (up to 1,024), and each pair after them a switch change (clocks after the
// last one, value). rezaro-run's trace of that run, read back here, holds the
// states of a clock-by-clock run of a processor written here from its table.
std::string checkTrace(std::string_view bytes);

}  // namespace rezaro::fuzz
