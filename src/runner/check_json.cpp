// The JSON report of rezaro-run --check; its schema is
// src/runner/check_report.schema.json, and the man page describes it.
#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics/utf8_sequence.h"
#include "runner/check_report.h"

namespace rezaro {

namespace {

// The control character at the front of `text` (C0, DEL, or C1 in UTF-8),
// or -1: none may reach a terminal that shows the report.
int controlAt(std::string_view text, std::size_t length) {
  // The caller only passes text that is not empty, with `length` as the length of the character at
  // its front.
  const auto byte = static_cast<unsigned char>(text[0]);
  if (byte < 0x20 || byte == 0x7F) {
    return byte;
  }
  // A C1 control is U+0080 to U+009F, whose UTF-8 form is C2 followed by 80 to 9F. Its second byte
  // is the code point, so C2 85 gives 0x85.
  const bool c1 = byte == 0xC2 && length == 2 && static_cast<unsigned char>(text[1]) < 0xA0;
  return c1 ? static_cast<unsigned char>(text[1]) : -1;
}

// A JSON string of `text`; bytes that are no UTF-8 become U+FFFD, since a
// title may be written in any encoding.
std::string quoted(std::string_view text) {
  std::string json = "\"";
  while (!text.empty()) {
    const char byte = text[0];
    // A length of 0 marks bytes that start no valid UTF-8 sequence.
    const std::size_t length =
        static_cast<unsigned char>(byte) < 0x80 ? 1 : utf8SequenceLength(text);
    const int control = length == 0 ? -1 : controlAt(text, length);
    if (length == 0) {
      // Only one byte is dropped after the replacement, so the byte after it is tried again as the
      // start of a character.
      json += "\xEF\xBF\xBD";
    } else if (byte == '"' || byte == '\\') {
      json += '\\';
      json += byte;
    } else if (control >= 0) {
      constexpr char Hex[] = "0123456789abcdef";
      json += "\\u00";
      json += Hex[control >> 4 & 0xF];
      json += Hex[control & 0xF];
    } else {
      json.append(text.substr(0, length));
    }
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return json + "\"";
}

// Builds one object: "key":value pairs in the order added.
class JsonObject {
 public:
  JsonObject& add(std::string_view key, std::string_view json) {
    // A text longer than the opening brace already holds a pair, so the new pair needs a comma
    // before it.
    if (text_.size() > 1) {
      text_ += ',';
    }
    // `json` is appended as it stands and must already be JSON. Text goes through addString so
    // that it gets quoted.
    text_.append(quoted(key)).append(":").append(json);
    return *this;
  }
  JsonObject& add(std::string_view key, std::uint64_t number) {
    return add(key, std::to_string(number));
  }
  JsonObject& addBool(std::string_view key, bool value) {
    // The literals are passed as JSON, so they come out unquoted as true or false.
    return add(key, value ? "true" : "false");
  }
  JsonObject& addString(std::string_view key, std::string_view text) {
    return add(key, quoted(text));
  }
  // done() leaves the builder as it is, so each call yields the same closed object.
  [[nodiscard]] std::string done() const { return text_ + "}"; }

 private:
  std::string text_ = "{";
};

template <typename Items, typename Json>
std::string array(const Items& items, Json json) {
  std::string text = "[";
  for (const auto& item : items) {
    if (text.size() > 1) {
      text += ',';
    }
    text.append(json(item));
  }
  return text + "]";
}

// Only the fields the check asserts appear. A check asserting nothing gives {}.
std::string stateJson(const StateAssertions& state) {
  JsonObject object;
  if (state.a) {
    object.add("a", *state.a);
  }
  if (state.b) {
    object.add("b", *state.b);
  }
  if (state.carry) {
    // The carry is written as 0 or 1, as in actualJson.
    object.add("carry", *state.carry ? 1U : 0U);
  }
  if (state.out) {
    object.add("out", *state.out);
  }
  if (state.pc) {
    object.add("pc", *state.pc);
  }
  return object.done();
}

std::string_view kindName(ExpectationKind kind) {
  // The array holds each entry's jsonName in the order of the .def file and is read at the
  // enumerator's value. The three lookups below work the same way.
  constexpr std::string_view Names[] = {
#define REZARO_EXPECTATION(enumerator, name, jsonName) jsonName,
#include "checks/expectation.def"
#undef REZARO_EXPECTATION
  };
  return Names[static_cast<std::size_t>(kind)];
}

}  // namespace

std::string_view shortfallName(CheckShortfall shortfall) {
  constexpr std::string_view Names[] = {
#define REZARO_CHECK_SHORTFALL(enumerator, name, jsonName) jsonName,
#include "checks/check_shortfall.def"
#undef REZARO_CHECK_SHORTFALL
  };
  return Names[static_cast<std::size_t>(shortfall)];
}

std::string_view problemName(FileProblem problem) {
  constexpr std::string_view Names[] = {
#define REZARO_FILE_PROBLEM(enumerator, jsonName) jsonName,
#include "runner/file_problem.def"
#undef REZARO_FILE_PROBLEM
  };
  return Names[static_cast<std::size_t>(problem)];
}

namespace {

std::string_view checkProblemName(CheckProblem problem) {
  constexpr std::string_view Names[] = {
#define REZARO_CHECK_PROBLEM(enumerator, name, jsonName) jsonName,
#include "checks/check_problem.def"
#undef REZARO_CHECK_PROBLEM
  };
  return Names[static_cast<std::size_t>(problem)];
}

// The machine where the check was met or failed; a failure for lamps that
// stay gives only the lamps, since the state it was found in is no clock's.
std::string actualJson(const CheckOutcome& outcome, const Check& check) {
  const MachineState& state = outcome.state;
  JsonObject object;
  // For LampsStay only out, halted and the optional extras are written.
  if (outcome.shortfall != CheckShortfall::LampsStay) {
    object.add("a", state.a).add("b", state.b).add("carry", state.carry ? 1U : 0U);
  }
  object.add("out", state.out);
  if (outcome.shortfall != CheckShortfall::LampsStay) {
    object.add("pc", state.pc);
  }
  object.addBool("halted", outcome.halted);
  // The count of lamps shown is written only for a check of the Shows kind.
  if (check.kind == ExpectationKind::Shows) {
    object.add("lampsShown", outcome.lampsShown);
  }
  // A period of 0 means no repeat was found, so the key is left out.
  if (outcome.period != 0) {
    object.add("repeatsEvery", outcome.period);
  }
  return object.done();
}

std::string checkJson(const JudgedCheck& judged, const CheckedFile& file) {
  const Check& check = judged.check;
  // A file that could not be judged has no outcome: clock and actual are written as null, and the
  // reason is the file's problem.
  const bool ran = file.problem == FileProblem::None;
  const bool passed = file.passed(judged);
  JsonObject object;
  object.addString("written", judged.writtenIn)
      .add("line", check.line)
      .addString("title", check.title)
      .add("inputs",
           array(check.schedule.changes(),
                 [](const InputChange& change) {
                   return JsonObject().add("from", change.fromClock).add("in", change.in).done();
                 }))
      .addString("expect", kindName(check.kind))
      .add("clocks", check.clocks ? std::to_string(*check.clocks) : "null")
      .add("state", stateJson(check.assertions))
      .add("lamps",
           array(check.lampOrder, [](std::uint8_t value) { return std::to_string(value); }))
      .addBool("passed", passed);
  if (passed) {
    object.add("reason", "null");
  } else {
    object.addString("reason",
                     ran ? shortfallName(judged.outcome.shortfall) : problemName(file.problem));
  }
  object.add("clock", ran ? std::to_string(judged.outcome.clock) : "null")
      .add("actual", ran ? actualJson(judged.outcome, check) : "null");
  return object.done();
}

std::string problemJson(const CheckedFile& file, TextForm form) {
  // A judged file gets a literal null, not an empty object.
  if (file.problem == FileProblem::None) {
    return "null";
  }
  JsonObject object;
  object.addString("kind", problemName(file.problem));
  if (file.problem == FileProblem::NotAssembled) {
    object.add("errors", static_cast<std::uint64_t>(file.errors));
  }
  // The line is added only when the image error names one, 0 meaning none.
  if (file.problem == FileProblem::NotAnImage && file.imageError.line != 0) {
    object.add("line", file.imageError.line);
  }
  return object.addString("message", describeFileProblem(file, form)).done();
}

std::string fileJson(const CheckedFile& file, TextForm form) {
  return JsonObject()
      .addString("file", file.name)
      .add("problem", problemJson(file, form))
      .add("checks",
           array(file.checks, [&](const JudgedCheck& judged) { return checkJson(judged, file); }))
      .done();
}

std::string malformedJson(const MalformedCheck& malformed, TextForm form) {
  std::string message = malformedCheckMessage(malformed, form);
  // The message ends in a line feed, which the JSON string leaves out.
  message.pop_back();  // its line feed
  return JsonObject()
      .addString("file", malformed.file)
      .add("line", malformed.error.line)
      .add("column", malformed.error.column)
      .addString("problem", checkProblemName(malformed.error.problem))
      .addString("found", malformed.error.found)
      .addString("message", message)
      .done();
}

}  // namespace

std::string checkReportJson(const CheckRun& run, TextForm form) {
  // The failed count is checks minus passed, so it also holds the checks of files that could not
  // be judged.
  const CheckCounts counts = countChecks(run);
  const std::string summary = JsonObject()
                                  .add("files", run.files.size())
                                  .add("checks", counts.checks)
                                  .add("passed", counts.passed)
                                  .add("failed", counts.checks - counts.passed)
                                  .add("malformed", run.malformed.size())
                                  .done();
  // The status is written as its enumerator's number. The keys come in a fixed order: status,
  // summary, malformed, files.
  return JsonObject()
      .add("status", static_cast<std::uint64_t>(run.status()))
      .add("summary", summary)
      .add("malformed",
           array(run.malformed,
                 [&](const MalformedCheck& malformed) { return malformedJson(malformed, form); }))
      .add("files", array(run.files, [&](const CheckedFile& file) { return fileJson(file, form); }))
      .done();
}

}  // namespace rezaro
