/*
 * Turns a finished check run into a JUnit-style XML report with CRLF line ends. suitesOf builds
 * one Suite per checked file through fileSuite, and adds a suite for each file that has malformed
 * check lines but was not judged itself. Each Suite collects its <testcase> text and its counts as
 * cases are added. checkReportJunit then writes each suite and sums their counts into the totals
 * on the root <testsuites> element. Failed checks become <failure> elements, and file problems and
 * malformed lines become <error> elements.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/check_exports.h"
#include "runner/report_text.h"

namespace rezaro {

namespace {

// Counters for a <testsuite> element's attributes; operator+= lets checkReportJunit add each suite
// into the run's total.
struct SuiteCounts {
  std::uint64_t tests = 0;
  std::uint64_t failures = 0;
  std::uint64_t errors = 0;

  SuiteCounts& operator+=(const SuiteCounts& other) {
    tests += other.tests;
    failures += other.failures;
    errors += other.errors;
    return *this;
  }
};

// One test suite being written: its test cases, and what they count.
struct Suite {
  std::string name;
  std::string cases;
  SuiteCounts counts;
};

// Yields the attribute with a leading space, so attributes can follow a tag name or each other
// directly: attribute("line", 7) gives ` line="7"`, with the value XML-escaped.
std::string attribute(std::string_view name, std::string_view value) {
  return joined(" ", name, "=\"", xmlEscaped(value), "\"");
}

std::string attribute(std::string_view name, std::uint64_t value) {
  return attribute(name, std::to_string(value));
}

std::string countAttributes(const SuiteCounts& counts) {
  return joined(attribute("tests", counts.tests), attribute("failures", counts.failures),
                attribute("errors", counts.errors));
}

// <testcase> holding `inside` (a failure or an error), or empty.
void addCase(Suite& suite, std::string_view name, std::string_view file, std::uint64_t line,
             const std::string& inside) {
  // The classname is the suite's name, so every case in a suite carries its file's name there.
  suite.cases +=
      joined("    <testcase", attribute("name", name), attribute("classname", suite.name),
             attribute("file", file), attribute("line", line));
  // A case with nothing inside closes itself; otherwise it wraps the element and closes on its own
  // line.
  suite.cases += inside.empty() ? "/>\r\n" : joined(">\r\n", inside, "    </testcase>\r\n");
  // Only tests are counted here; callers add to failures and errors, since only they know which
  // kind `inside` is.
  ++suite.counts.tests;
}

// Type and message go through attribute and are escaped there; the body is escaped here and
// becomes the element's text.
std::string element(std::string_view tag, std::string_view type, std::string_view message,
                    std::string_view body) {
  return joined("      <", tag, attribute("type", type), attribute("message", message), ">",
                xmlEscaped(body), "</", tag, ">\r\n");
}

// What the check asked for, in the words of its check line.
std::string expectationText(const Check& check) {
  // Empty when the check names no clock count, so `within` then adds nothing.
  const std::string clocks = check.clocks ? std::to_string(*check.clocks) : "";
  const std::string within = check.clocks ? joined(" within ", clocks) : "";
  const std::string asserted = assertionsText(check.assertions);
  switch (check.kind) {
    case ExpectationKind::After:
      return joined("after ", clocks, " ", asserted);
    case ExpectationKind::Within:
      return joined("within ", clocks, " ", asserted);
    case ExpectationKind::AtHalt:
      return joined("at halt ", asserted);
    // Each expected lamp pattern is shown as an out assertion, so lamps {0001, 0011} within 10
    // read "shows out=0001 out=0011 within 10".
    case ExpectationKind::Shows: {
      std::string text = "shows";
      for (const std::uint8_t lamps : check.lampOrder) {
        StateAssertions shown;
        shown.out = lamps;
        text.append(" ").append(assertionsText(shown));
      }
      return text.append(within);
    }
    case ExpectationKind::Halts:
      return joined("halts", within);
    case ExpectationKind::NeverHalts:
      break;
  }
  return "never halts";
}

// The machine where the check failed; lamps that stay tell only the lamps.
std::string actualText(const CheckOutcome& outcome) {
  StateAssertions actual;
  actual.out = outcome.state.out;
  // When the lamps stay, only out is reported; for any other shortfall the registers, carry and pc
  // are listed as well.
  if (outcome.shortfall != CheckShortfall::LampsStay) {
    actual.a = outcome.state.a;
    actual.b = outcome.state.b;
    actual.carry = outcome.state.carry;
    actual.pc = outcome.state.pc;
  }
  return joined(assertionsText(actual), outcome.halted ? " (halted)" : "");
}

std::string failure(const JudgedCheck& judged, TextForm form) {
  const CheckOutcome& outcome = judged.outcome;
  // The failure text reads "expected: …", "actual: …" and "clock: N" on three lines; element
  // escapes it.
  const std::string body =
      joined("expected: ", expectationText(judged.check), "\nactual: ", actualText(outcome),
             "\nclock: ", std::to_string(outcome.clock));
  return element("failure", shortfallName(outcome.shortfall),
                 describeShortfall(judged.check, outcome, form), body);
}

Suite fileSuite(const CheckedFile& file, TextForm form) {
  Suite suite{file.name, {}, {}};
  const bool judged = file.problem == FileProblem::None;
  const std::string problem =
      judged ? std::string()
             : element("error", problemName(file.problem), describeFileProblem(file, form), "");
  for (const JudgedCheck& check : file.checks) {
    // A check counts as failed only when its file could be judged; otherwise it counts as an error
    // instead.
    const bool failed = judged && !check.outcome.passed();
    addCase(suite, check.check.title, check.writtenIn, check.check.line,
            judged ? (failed ? failure(check, form) : std::string()) : problem);
    suite.counts.failures += failed ? 1U : 0U;
    suite.counts.errors += judged ? 0U : 1U;
  }
  if (!judged && file.checks.empty()) {
    addCase(suite, file.name, file.name, 0, problem);
    ++suite.counts.errors;
  }
  return suite;
}

void addMalformed(Suite& suite, const MalformedCheck& malformed, TextForm form) {
  std::string message = malformedCheckMessage(malformed, form);
  message.pop_back();  // its line feed
  const CheckLineError& error = malformed.error;
  const std::string name =
      joined("line ", std::to_string(error.line), ", column ", std::to_string(error.column));
  addCase(suite, name, malformed.file, error.line,
          element("error", "malformed-check", message, describeCheckLineError(error, form)));
  ++suite.counts.errors;
}

// The suites in the order of the files, behind a suite for each file with a
// malformed line that is not judged itself (a checks file).
std::vector<Suite> suitesOf(const CheckRun& run, TextForm form) {
  std::vector<Suite> suites;
  std::vector<Suite> files;
  for (const CheckedFile& file : run.files) {
    files.push_back(fileSuite(file, form));
  }
  for (const MalformedCheck& malformed : run.malformed) {
    Suite* home = nullptr;
    // Looks among the file suites first, then among suites already made for malformed lines, and
    // keeps the first suite whose name matches.
    for (std::vector<Suite>* list : {&files, &suites}) {
      for (Suite& suite : *list) {
        home = home == nullptr && suite.name == malformed.file ? &suite : home;
      }
    }
    // No judged file has this name, as with a checks file, so it gets a suite of its own.
    if (home == nullptr) {
      suites.push_back({malformed.file, {}, {}});
      home = &suites.back();
    }
    addMalformed(*home, malformed, form);
  }
  // Suites made only for malformed lines come first, then the files in command-line order.
  suites.insert(suites.end(), files.begin(), files.end());
  return suites;
}

}  // namespace

std::string checkReportJunit(const CheckRun& run, TextForm form) {
  const std::vector<Suite> suites = suitesOf(run, form);
  SuiteCounts total;
  std::string body;
  for (const Suite& suite : suites) {
    total += suite.counts;
    body += joined("  <testsuite", attribute("name", suite.name), countAttributes(suite.counts));
    body += suite.cases.empty() ? "/>\r\n" : joined(">\r\n", suite.cases, "  </testsuite>\r\n");
  }
  // The root element carries the sums of every suite's counts.
  return joined("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<testsuites",
                attribute("name", "rezaro-run --check"), countAttributes(total), ">\r\n", body,
                "</testsuites>\r\n");
}

}  // namespace rezaro
