#pragma once

#include <string>

#include "runner/check_report.h"

namespace rezaro {

// The reports of a check run for other programs, built from its records so
// that the page may give the same bytes. Text is UTF-8: bytes of a name or
// title that are no UTF-8 become U+FFFD. Lines end in CR LF.

// JUnit XML, as CI systems read it: a test suite a file, a test case a
// check. A failed check has a <failure> with what it expected, what came and
// the clock; a check of a file that could not be judged has an <error> (a
// file with no check gets one test case for it), and so has a malformed check
// line, in the suite of its file (a checks file gets a suite of its own).
// Messages are in `form`, English or Japanese.
[[nodiscard]] std::string checkReportJunit(const CheckRun& run, TextForm form);

// CSV (RFC 4180) for a gradebook: a row a file with its name, a verdict for
// each check column, the checks passed and the checks it has. The columns
// are the check titles in the order they first appear; a title that a file
// holds twice has two columns. A verdict is "pass", "fail" or the problem of
// a file that could not be judged ("not-assembled"); empty where the file
// has no such check.
[[nodiscard]] std::string checkReportCsv(const CheckRun& run);

}  // namespace rezaro
