// The embedding API's names and texts, from the tables that define the
// enumerations: each name and each text is written once, in a .def file.
#include <array>
#include <optional>
#include <span>

#include "checks/check_evaluator.h"
#include "checks/check_parser.h"
#include "diagnostics/messages.h"
#include "diagnostics/version.h"
#include "driver/assembler_outcome.h"
#include "embed/rezaro.h"
#include "image/image_reader.h"
#include "runner/check_texts.h"

namespace rezaro::embed {

// The API's enumerations and the core's come from the same tables; these
// hold them to it, value by value.
#define REZARO_SAME_VALUE(Api, Core, enumerator) \
  static_assert(static_cast<int>(Api::enumerator) == static_cast<int>(Core::enumerator));
// Each expansion is one static_assert per enumerator in run_failure.def, so a Failure value out of
// step with RunFailure stops the build. The blocks below do the same for the other tables.
#define REZARO_RUN_FAILURE(enumerator, name, message) \
  REZARO_SAME_VALUE(Failure, RunFailure, enumerator)
#include "driver/run_failure.def"
#undef REZARO_RUN_FAILURE
#define REZARO_IMAGE_PROBLEM(enumerator, name) \
  REZARO_SAME_VALUE(ImageProblem, rezaro::ImageProblem, enumerator)
#include "image/image_problem.def"
#undef REZARO_IMAGE_PROBLEM
#define REZARO_EXPECTATION(enumerator, name, jsonName) \
  REZARO_SAME_VALUE(Expectation, ExpectationKind, enumerator)
#include "checks/expectation.def"
#undef REZARO_EXPECTATION
#define REZARO_CHECK_PROBLEM(enumerator, name, jsonName) \
  REZARO_SAME_VALUE(CheckProblem, rezaro::CheckProblem, enumerator)
#include "checks/check_problem.def"
#undef REZARO_CHECK_PROBLEM
#define REZARO_CHECK_SHORTFALL(enumerator, name, jsonName) \
  REZARO_SAME_VALUE(CheckShortfall, rezaro::CheckShortfall, enumerator)
#include "checks/check_shortfall.def"
#undef REZARO_CHECK_SHORTFALL
#undef REZARO_SAME_VALUE

// The API's slot count is held to the core's in the same way.
static_assert(SlotCount == rezaro::SlotCount);

// The version is VersionText, viewed without copying.
std::string_view version() { return VersionText; }

namespace {

// One Text per catalogue message, in the catalogue's order: the stringized name, its text and its
// English.
constexpr std::array AssemblerTexts = {
#define REZARO_MESSAGE(name, kind, bytes, text, english) Text{#name, text, english},
#include "diagnostics/message_catalogue.def"
#undef REZARO_MESSAGE
};

// The runner's texts are built the same way, Japanese and then English.
constexpr std::array CheckTexts = {
#define REZARO_RUNNER_TEXT(name, bytes, japanese, english) Text{#name, japanese, english},
#include "runner/check_texts.def"
#undef REZARO_RUNNER_TEXT
};

}  // namespace

// Both spans view static arrays, so they stay valid for the whole program.
std::span<const Text> assemblerTexts() { return AssemblerTexts; }

std::span<const Text> checkTexts() { return CheckTexts; }

namespace {

// The names of an enum's values, in the order of their numbers: each array
// is made from the same table as its enum.
constexpr std::string_view FailureNames[] = {
#define REZARO_RUN_FAILURE(enumerator, name, message) name,
#include "driver/run_failure.def"
#undef REZARO_RUN_FAILURE
};
// Some tables take the .def's name string as written, while this one and others stringize a macro
// argument with #.
constexpr std::string_view DiagnosticNames[] = {
#define REZARO_DIAGNOSTIC(enumerator, message, severity) #message,
#include "assembler/statement_diagnostics.def"
#undef REZARO_DIAGNOSTIC
};
constexpr std::string_view ClockNames[] = {
#define REZARO_CLOCK(enumerator, name) name,
#include "embed/clock.def"
#undef REZARO_CLOCK
};
constexpr std::string_view ImageProblemNames[] = {
#define REZARO_IMAGE_PROBLEM(enumerator, name) #name,
#include "image/image_problem.def"
#undef REZARO_IMAGE_PROBLEM
};
constexpr std::string_view RunStopNames[] = {
#define REZARO_RUN_STOP(enumerator, name) name,
#include "embed/run_stop.def"
#undef REZARO_RUN_STOP
};
constexpr std::string_view ExpectationNames[] = {
#define REZARO_EXPECTATION(enumerator, name, jsonName) #name,
#include "checks/expectation.def"
#undef REZARO_EXPECTATION
};
constexpr std::string_view CheckProblemNames[] = {
#define REZARO_CHECK_PROBLEM(enumerator, name, jsonName) #name,
#include "checks/check_problem.def"
#undef REZARO_CHECK_PROBLEM
};
constexpr std::string_view CheckShortfallNames[] = {
#define REZARO_CHECK_SHORTFALL(enumerator, name, jsonName) #name,
#include "checks/check_shortfall.def"
#undef REZARO_CHECK_SHORTFALL
};
constexpr std::string_view TraceFormatNames[] = {
#define REZARO_TRACE_FORMAT(enumerator, name) name,
#include "runner/trace_format.def"
#undef REZARO_TRACE_FORMAT
};

// The enum's number indexes the array; a number past its end gives an empty view rather than a
// read outside it.
template <typename Enum, std::size_t Count>
std::string_view nameIn(const std::string_view (&names)[Count], Enum value) {
  const auto index = static_cast<std::size_t>(value);
  return index < Count ? names[index] : std::string_view();
}

}  // namespace

// Each nameOf looks up its value in the array made from the matching table.
std::string_view nameOf(Failure failure) { return nameIn(FailureNames, failure); }
std::string_view nameOf(Diagnostic diagnostic) { return nameIn(DiagnosticNames, diagnostic); }
std::string_view nameOf(Clock clock) { return nameIn(ClockNames, clock); }
std::string_view nameOf(ImageProblem problem) { return nameIn(ImageProblemNames, problem); }
std::string_view nameOf(RunStop stop) { return nameIn(RunStopNames, stop); }
std::string_view nameOf(Expectation expectation) { return nameIn(ExpectationNames, expectation); }
std::string_view nameOf(CheckProblem problem) { return nameIn(CheckProblemNames, problem); }
std::string_view nameOf(CheckShortfall shortfall) { return nameIn(CheckShortfallNames, shortfall); }
std::string_view nameOf(TraceFormat format) { return nameIn(TraceFormatNames, format); }

// The failure's message is found among the assembler texts by comparing its readable bytes with
// each entry's Japanese text. A failure with a null message, or with a message that no entry
// matches, gives nothing.
std::optional<Text> textOf(Failure failure) {
  constexpr const ConsoleText* Messages[] = {
#define REZARO_RUN_FAILURE(enumerator, name, message) message,
#include "driver/run_failure.def"
#undef REZARO_RUN_FAILURE
  };
  const ConsoleText* message = Messages[static_cast<std::size_t>(failure)];
  for (const Text& text : AssemblerTexts) {
    if (message != nullptr && text.japanese == message->readable) {
      return text;
    }
  }
  return std::nullopt;
}

// Each case comes from the check problem table, and its texts from the check_texts entry of the
// same name.
Text textOf(CheckProblem problem) {
  switch (problem) {
#define REZARO_CHECK_PROBLEM(enumerator, name, jsonName) \
  case CheckProblem::enumerator:                         \
    return {#name, check_texts::name.japanese, check_texts::name.english};
#include "checks/check_problem.def"
#undef REZARO_CHECK_PROBLEM
  }
  // A value outside the table gives an empty Text.
  return {};
}

}  // namespace rezaro::embed
