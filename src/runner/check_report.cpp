/*
 * Judges pass and fail for checked files and whole runs, and turns checks, shortfalls and file
 * problems into localized report text. assertionsText and bitsText give the shared "out=0101 pc=4"
 * notation, which the JSON and JUnit writers also use. describeShortfall sends each shortfall kind
 * to the state or lamp wording. writeCheckReport walks the files in order: one line per check, or
 * one line for a file with no checks, then a summary built from countChecks. Messages are chosen
 * through a TextForm and filled with values in the order each template expects.
 */
#include "runner/check_report.h"

#include <algorithm>
#include <initializer_list>

#include "diagnostics/terminal_names.h"
#include "runner/check_texts.h"

namespace rezaro {

// A file with a problem fails every one of its checks, whatever their outcome holds.
bool CheckedFile::passed(const JudgedCheck& judged) const {
  return problem == FileProblem::None && judged.outcome.passed();
}

bool CheckedFile::passed() const {
  return problem == FileProblem::None &&
         std::all_of(checks.begin(), checks.end(),
                     [this](const JudgedCheck& judged) { return passed(judged); });
}

// Any malformed check line gives 2 before anything else is looked at; with no files, all_of holds
// and the status is 0.
int CheckRun::status() const {
  if (!malformed.empty()) {
    return 2;
  }
  return std::all_of(files.begin(), files.end(),
                     [](const CheckedFile& file) { return file.passed(); })
             ? 0
             : 1;
}

namespace {

// Only the low four bits are written, bit 3 first: 5 gives "0101", and 21 also gives "0101".
std::string bitsText(unsigned value) {
  std::string text;
  for (int bit = 3; bit >= 0; --bit) {
    text += (value >> bit & 1) != 0 ? '1' : '0';
  }
  return text;
}

}  // namespace

// Fields are written in a fixed order (out, a, b, carry, pc) and separated by single spaces; the
// result is empty when nothing is asserted.
std::string assertionsText(const StateAssertions& asserted) {
  std::string text;
  const auto add = [&](std::string_view name, const std::string& value) {
    if (!text.empty()) {
      text += ' ';
    }
    text.append(name).append("=").append(value);
  };
  if (asserted.out) {
    add("out", bitsText(*asserted.out));
  }
  if (asserted.a) {
    add("a", bitsText(*asserted.a));
  }
  if (asserted.b) {
    add("b", bitsText(*asserted.b));
  }
  if (asserted.carry) {
    add("carry", *asserted.carry ? "1" : "0");
  }
  if (asserted.pc) {
    add("pc", std::to_string(*asserted.pc));
  }
  return text;
}

namespace {

// The values of `state` that `asserted` names, in the same form.
std::string actualText(const StateAssertions& asserted, const MachineState& state) {
  StateAssertions actual;
  // Each field is filled from the machine only where the check asserts it, so expected and actual
  // line up field by field.
  actual.out = asserted.out ? std::optional(state.out) : std::nullopt;
  actual.a = asserted.a ? std::optional(state.a) : std::nullopt;
  actual.b = asserted.b ? std::optional(state.b) : std::nullopt;
  actual.carry = asserted.carry ? std::optional(state.carry) : std::nullopt;
  actual.pc = asserted.pc ? std::optional(state.pc) : std::nullopt;
  return assertionsText(actual);
}

}  // namespace

std::string describeFileProblem(const CheckedFile& file, TextForm form) {
  switch (file.problem) {
    case FileProblem::NotOpened:
      return std::string(formOf(check_texts::notOpened, form));
    case FileProblem::NotRead:
      return std::string(formOf(check_texts::notRead, form));
    case FileProblem::NotAssembled:
      return fillText(formOf(check_texts::notAssembled, form), {std::to_string(file.errors)});
    // None falls through here too, and is then described by the file's imageError.
    case FileProblem::NotAnImage:
    case FileProblem::None:
      break;
  }
  return describeImageError(file.imageError, form);
}

// Checks of a file with a problem are counted but never passed.
CheckCounts countChecks(const CheckRun& run) {
  CheckCounts counts;
  for (const CheckedFile& file : run.files) {
    for (const JudgedCheck& judged : file.checks) {
      ++counts.checks;
      counts.passed += file.passed(judged) ? 1U : 0U;
    }
  }
  return counts;
}

namespace {

std::string filledText(const RunnerText& text, TextForm form,
                       std::initializer_list<std::string_view> values) {
  return fillText(formOf(text, form), values);
}

// AtHalt and Within get their own wording; every other kind reaches this function only as After,
// through afterDiffers. The templates take their values in different orders.
std::string stateShortfall(const Check& check, const CheckOutcome& outcome, TextForm form) {
  const std::string expected = assertionsText(check.assertions);
  const std::string actual = actualText(check.assertions, outcome.state);
  const std::string clock = std::to_string(outcome.clock);
  if (check.kind == ExpectationKind::AtHalt) {
    return filledText(check_texts::haltDiffers, form, {expected, actual, clock});
  }
  // A Within check that stopped because the machine halted gets the halted wording; the limit
  // reads 0 if the check names none.
  if (check.kind == ExpectationKind::Within) {
    return filledText(outcome.halted ? check_texts::notReachedHalted : check_texts::notReached,
                      form, {expected, std::to_string(check.clocks.value_or(0)), actual, clock});
  }
  return filledText(check_texts::afterDiffers, form, {expected, clock, actual});
}

std::string lampShortfall(const Check& check, const CheckOutcome& outcome, TextForm form) {
  // The position is 1-based: with two patterns already shown, this reports pattern 3.
  const std::string index = std::to_string(outcome.lampsShown + 1);
  // lampsShown must be below the number of expected patterns, or at() throws std::out_of_range.
  const std::string expected = bitsText(check.lampOrder.at(outcome.lampsShown));
  const std::string actual = bitsText(outcome.state.out);
  const std::string clock = std::to_string(outcome.clock);
  switch (outcome.shortfall) {
    case CheckShortfall::OtherLamps:
      return filledText(check_texts::otherLamps, form, {index, expected, actual, clock});
    case CheckShortfall::LampsStay:
      return filledText(outcome.halted ? check_texts::lampsStayHalted : check_texts::lampsStay,
                        form, {index, expected, actual, clock});
    // Left for LampsLate, whose text also names the clock limit.
    default:
      break;
  }
  return filledText(check_texts::lampsLate, form,
                    {index, expected, std::to_string(check.clocks.value_or(0)), actual, clock});
}

}  // namespace

// Returns empty for None, as the header promises for a passed check.
std::string describeShortfall(const Check& check, const CheckOutcome& outcome, TextForm form) {
  const std::string clock = std::to_string(outcome.clock);
  switch (outcome.shortfall) {
    case CheckShortfall::StateDiffers:
    case CheckShortfall::NotReached:
      return stateShortfall(check, outcome, form);
    case CheckShortfall::RunsForEver:
      return filledText(check_texts::runsForEver, form, {std::to_string(outcome.period), clock});
    case CheckShortfall::NotHaltedYet:
      return filledText(check_texts::notHaltedYet, form,
                        {std::to_string(check.clocks.value_or(0)), clock});
    case CheckShortfall::Halted:
      return filledText(check_texts::haltedAt, form, {clock});
    case CheckShortfall::OtherLamps:
    case CheckShortfall::LampsStay:
    case CheckShortfall::LampsLate:
      return lampShortfall(check, outcome, form);
    case CheckShortfall::None:
      break;
  }
  return {};
}

namespace {

// The separator goes before a part only once the text so far is non-empty.
std::string joined(const std::vector<std::string>& parts, TextForm form) {
  std::string text;
  for (const std::string& part : parts) {
    text.append(text.empty() ? "" : formOf(check_texts::listSeparator, form)).append(part);
  }
  return text;
}

// clocks reads "0" when the check has none, but only the kinds that test check.clocks, or always
// carry one, use it.
std::string expectationText(const Check& check, TextForm form) {
  const std::string clocks = std::to_string(check.clocks.value_or(0));
  const std::string asserted = assertionsText(check.assertions);
  std::vector<std::string> lamps;
  for (const std::uint8_t lamp : check.lampOrder) {
    lamps.push_back(bitsText(lamp));
  }
  switch (check.kind) {
    case ExpectationKind::After:
      return filledText(check_texts::expectsAfter, form, {clocks, asserted});
    case ExpectationKind::Within:
      return filledText(check_texts::expectsWithin, form, {clocks, asserted});
    case ExpectationKind::AtHalt:
      // An at-halt check that asserts nothing reads the same as a plain "halts" check.
      return asserted.empty() ? std::string(formOf(check_texts::expectsHalt, form))
                              : filledText(check_texts::expectsAtHalt, form, {asserted});
    case ExpectationKind::Shows:
      return check.clocks
                 ? filledText(check_texts::expectsLampsWithin, form, {clocks, joined(lamps, form)})
                 : filledText(check_texts::expectsLamps, form, {joined(lamps, form)});
    case ExpectationKind::Halts:
      return check.clocks ? filledText(check_texts::expectsHaltWithin, form, {clocks})
                          : std::string(formOf(check_texts::expectsHalt, form));
    case ExpectationKind::NeverHalts:
      break;
  }
  return std::string(formOf(check_texts::expectsNoHalt, form));
}

}  // namespace

// Each input change becomes "switches from" text, e.g. 0101 from clock 1, appended behind the
// expectation.
std::string describeCheck(const Check& check, TextForm form) {
  std::vector<std::string> changes;
  for (const InputChange& change : check.schedule.changes()) {
    changes.push_back(filledText(check_texts::switchesFrom, form,
                                 {bitsText(change.in), std::to_string(change.fromClock)}));
  }
  const std::string expected = expectationText(check, form);
  return changes.empty()
             ? expected
             : filledText(check_texts::withSwitches, form, {expected, joined(changes, form)});
}

namespace {

// Behind a failed check: what it expected and what came instead, or why its
// file could not be judged.
std::string failureText(const JudgedCheck& judged, const CheckedFile& file, TextForm form) {
  if (file.problem != FileProblem::None) {
    return describeFileProblem(file, form);
  }
  return describeShortfall(judged.check, judged.outcome, form);
}

// Behind a passed check: where it was met.
std::string passText(const JudgedCheck& judged, TextForm form) {
  const std::string clock = std::to_string(judged.outcome.clock);
  // A never-halts check is met by finding a repeat, so its line names the period as well as the
  // clock.
  if (judged.check.kind == ExpectationKind::NeverHalts) {
    return filledText(check_texts::metByRepeat, form,
                      {std::to_string(judged.outcome.period), clock});
  }
  return filledText(check_texts::metAtClock, form, {clock});
}

void writeCheckLine(const JudgedCheck& judged, const CheckedFile& file, TextPrinter& printer,
                    TextForm form) {
  const bool passed = file.passed(judged);
  const std::string line = std::to_string(judged.check.line);
  const std::string title = shownTitle(judged.check.title, printer.charset());
  const std::string detail = passed ? passText(judged, form) : failureText(judged, file, form);
  // A check from the checks file names both the judged file and the file it is written in.
  if (judged.fromChecksFile) {
    printer.print(passed ? check_texts::sharedCheckPassed : check_texts::sharedCheckFailed,
                  {{file.name, true}, {judged.writtenIn, true}, {line}, {title}, {detail}});
  } else {
    printer.print(passed ? check_texts::checkPassed : check_texts::checkFailed,
                  {{file.name, true}, {line}, {title}, {detail}});
  }
}

}  // namespace

std::string_view describeCheckProblem(CheckProblem problem, TextForm form) {
  switch (problem) {
// Expands one case per entry in check_problem.def, each returning the check_texts entry of the
// same name.
#define REZARO_CHECK_PROBLEM(enumerator, name, jsonName) \
  case CheckProblem::enumerator:                         \
    return formOf(check_texts::name, form);
#include "checks/check_problem.def"
#undef REZARO_CHECK_PROBLEM
  }
  return {};
}

std::string describeCheckLineError(const CheckLineError& error, TextForm form, Charset charset) {
  // An empty found word means the line ended at the column.
  const std::string found =
      error.found.empty()
          ? std::string(formOf(check_texts::foundLineEnd, form))
          : filledText(check_texts::foundWord, form, {cleanText(error.found, charset)});
  return filledText(check_texts::problemFound, form,
                    {describeCheckProblem(error.problem, form), found});
}

std::string malformedCheckMessage(const MalformedCheck& malformed, TextForm form) {
  const CheckLineError& error = malformed.error;
  // Always uses UTF-8 cleaning, since this text goes into a string rather than to a terminal.
  return filledText(check_texts::malformedCheck, form,
                    {malformed.file, std::to_string(error.line), std::to_string(error.column),
                     describeCheckLineError(error, form, Charset::Utf8)});
}

void printMalformedCheck(const MalformedCheck& malformed, TextPrinter& printer) {
  const CheckLineError& error = malformed.error;
  printer.print(check_texts::malformedCheck,
                {{malformed.file, true},
                 {std::to_string(error.line)},
                 {std::to_string(error.column)},
                 {describeCheckLineError(error, printer.textForm(), printer.charset())}});
}

namespace {

// "1 file", "3 files": the count with its noun.
std::string countText(std::uint64_t count, const RunnerText& one, const RunnerText& many,
                      TextForm form) {
  // Only a count of exactly 1 takes the singular text; 0 takes the plural, like any other count.
  return count == 1 ? std::string(formOf(one, form))
                    : filledText(many, form, {std::to_string(count)});
}

}  // namespace

void writeCheckReport(const CheckRun& run, TextPrinter& printer) {
  const TextForm form = printer.textForm();
  for (const CheckedFile& file : run.files) {
    // A file with no checks gets one line: "no checks" if it has no problem, otherwise its
    // problem. A file with checks reports through its check lines alone.
    if (file.checks.empty() && file.problem == FileProblem::None) {
      printer.print(check_texts::noChecks, {{file.name, true}});
    } else if (file.checks.empty()) {
      printer.print(check_texts::fileFailed,
                    {{file.name, true}, {describeFileProblem(file, form)}});
    }
    for (const JudgedCheck& judged : file.checks) {
      writeCheckLine(judged, file, printer, form);
    }
  }
  const CheckCounts counts = countChecks(run);
  // The failed count is checks minus passed, which cannot go below zero because countChecks counts
  // a pass only for a check it has counted.
  printer.print(check_texts::checkSummary,
                {{countText(run.files.size(), check_texts::oneFile, check_texts::fileCount, form)},
                 {countText(counts.checks, check_texts::oneCheck, check_texts::checkCount, form)},
                 {std::to_string(counts.passed)},
                 {std::to_string(counts.checks - counts.passed)}});
}

}  // namespace rezaro
