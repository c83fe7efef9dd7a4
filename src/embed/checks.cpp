// The embedding API's checks: the reader and the judge of src/checks, with
// the embedding API's own types and the messages of rezaro-run --check.
#include <algorithm>
#include <utility>

#include "checks/check_evaluator.h"
#include "checks/check_reader.h"
#include "embed/rezaro.h"
#include "processor/processor.h"
#include "runner/check_report.h"

namespace rezaro::embed {

namespace {

// The API's enumerations and the core's come from the same tables, which
// names.cpp holds to each other value by value: the casts below are exact.

StateExpectation expectationOf(const StateAssertions& assertions) {
  // Braces fill fields in declaration order, so this order must follow StateExpectation's members.
  return {assertions.out, assertions.a, assertions.b, assertions.carry, assertions.pc};
}

// As above, in StateAssertions' member order.
StateAssertions assertionsOf(const StateExpectation& state) {
  return {state.out, state.a, state.b, state.carry, state.pc};
}

Check checkOf(rezaro::Check&& check) {
  Check embedded;
  // Both texts are made before the title and lamp order are moved out, so they describe the check
  // while it is still whole.
  embedded.english = describeCheck(check, TextForm::English);
  embedded.japanese = describeCheck(check, TextForm::Japanese);
  embedded.line = check.line;
  embedded.title = std::move(check.title);
  for (const rezaro::InputChange& change : check.schedule.changes()) {
    // Each core change is copied as its starting clock and its switch value.
    embedded.schedule.push_back({change.fromClock, change.in});
  }
  embedded.expectation = static_cast<Expectation>(check.kind);
  embedded.clocks = check.clocks;
  embedded.state = expectationOf(check.assertions);
  embedded.lamps = std::move(check.lampOrder);
  return embedded;
}

CheckLineError errorOf(rezaro::CheckLineError&& error) {
  // The texts are made before found is moved into the result.
  std::string english = describeCheckLineError(error, TextForm::English, Charset::Utf8);
  std::string japanese = describeCheckLineError(error, TextForm::Japanese, Charset::Utf8);
  return {error.line,
          error.column,
          static_cast<CheckProblem>(error.problem),
          std::move(error.found),
          std::move(english),
          std::move(japanese)};
}

CheckList listOf(rezaro::CheckList&& list) {
  CheckList embedded;
  for (rezaro::Check& check : list.checks) {
    embedded.checks.push_back(checkOf(std::move(check)));
  }
  for (rezaro::CheckLineError& error : list.errors) {
    embedded.errors.push_back(errorOf(std::move(error)));
  }
  return embedded;
}

// An absent value fits; a present one must be 0 through 15.
bool fitsFourBits(const std::optional<std::uint8_t>& value) { return !value || *value <= 15; }

// The core's check, when `check` is one that a check line could give.
std::optional<rezaro::Check> coreCheck(const Check& check) {
  rezaro::Check core;
  core.line = check.line;
  core.title = check.title;
  for (const InputChange& change : check.schedule) {
    // A change past MaxClocks, or one that the schedule's add answers with true, makes this a
    // check that no line could give.
    if (change.fromClock > MaxClocks || core.schedule.add(change.fromClock, change.in)) {
      return std::nullopt;
    }
  }
  core.kind = static_cast<ExpectationKind>(check.expectation);
  core.clocks = check.clocks;
  core.assertions = assertionsOf(check.state);
  core.lampOrder = check.lamps;
  // After and Within count clocks, so they need a clock count; Shows needs at least one lamp, so a
  // Shows check with no lamps yields nothing.
  const bool needsClocks =
      check.expectation == Expectation::After || check.expectation == Expectation::Within;
  const bool valuesFit = fitsFourBits(check.state.out) && fitsFourBits(check.state.a) &&
                         fitsFourBits(check.state.b) && fitsFourBits(check.state.pc);
  const bool lampsFit = std::all_of(check.lamps.begin(), check.lamps.end(),
                                    [](std::uint8_t lamp) { return lamp <= 15; });
  if ((needsClocks && !check.clocks) || !valuesFit || !lampsFit ||
      (check.expectation == Expectation::Shows && check.lamps.empty())) {
    return std::nullopt;
  }
  return core;
}

}  // namespace

// Both readers parse with the core, then convert each check and each line error into the API's
// types.
CheckList readSourceChecks(std::string_view sourceBytes) {
  return listOf(rezaro::readSourceChecks(sourceBytes));
}

CheckList readChecksFile(std::string_view bytes) { return listOf(rezaro::readChecksFile(bytes)); }

std::optional<CheckResult> evaluateCheck(const Check& check, const Program& program) {
  const std::optional<rezaro::Check> core = coreCheck(check);
  // A check that no check line could give, such as one expecting a register value of 16, gets no
  // result rather than a run.
  if (!core) {
    return std::nullopt;
  }
  // The core check runs on a fresh Processor built from the program's codes.
  const CheckOutcome outcome = rezaro::evaluateCheck(*core, Processor(program.codes));
  const rezaro::MachineState& state = outcome.state;
  // The state braces follow MachineState's order a, b, out, pc, carry, unlike the expectation's
  // order out, a, b, carry, pc.
  return CheckResult{outcome.passed(),
                     static_cast<CheckShortfall>(outcome.shortfall),
                     outcome.clock,
                     {state.a, state.b, state.out, state.pc, state.carry},
                     outcome.halted,
                     outcome.lampsShown,
                     outcome.period,
                     describeShortfall(*core, outcome, TextForm::English),
                     describeShortfall(*core, outcome, TextForm::Japanese)};
}

}  // namespace rezaro::embed
