/*
 * Converts, field by field, between the embedding API's settings, program and state types and the
 * core's. It also builds the core's input schedule from a starting switch value and its changes.
 */
#include "embed/conversions.h"

namespace rezaro::embed {

Settings settingsOf(const DirectiveSettings& settings) {
  // ClockSelection None, and any value not listed, become the manual clock.
  switch (settings.clockSelection) {
    case ClockSelection::Clock1:
      return {Clock::OneHertz, settings.beepEnabled};
    case ClockSelection::Clock10:
      return {Clock::TenHertz, settings.beepEnabled};
    case ClockSelection::None:
      break;
  }
  return {Clock::Manual, settings.beepEnabled};
}

DirectiveSettings directiveSettingsOf(const Settings& settings) {
  DirectiveSettings directive;
  directive.beepEnabled = settings.beep;
  switch (settings.clock) {
    case Clock::OneHertz:
      directive.clockSelection = ClockSelection::Clock1;
      break;
    case Clock::TenHertz:
      directive.clockSelection = ClockSelection::Clock10;
      break;
    // Manual leaves the directive's default clock selection.
    case Clock::Manual:
      break;
  }
  return directive;
}

ProgramImage imageOf(const Program& program) {
  return {program.codes, directiveSettingsOf(program.settings)};
}

rezaro::MachineState coreState(const MachineState& state) {
  return {state.a, state.b, state.out, state.pc, state.carry};
}

std::optional<InputSchedule> scheduleOf(std::uint8_t in, const std::vector<InputChange>& changes) {
  InputSchedule schedule;
  if (in > 15) {
    return std::nullopt;
  }
  // The switches start at clock 1 with `in`, unless the first change itself starts there. For
  // example, `in` 3 with changes {(5, 7)} gives (1, 3) and then (5, 7).
  if (changes.empty() || changes.front().fromClock != 1) {
    static_cast<void>(schedule.add(1, in));
  }
  for (const InputChange& change : changes) {
    // A true answer from add refuses the whole schedule.
    if (schedule.add(change.fromClock, change.in)) {
      return std::nullopt;
    }
  }
  return schedule;
}

}  // namespace rezaro::embed
