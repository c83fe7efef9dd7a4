#pragma once

// Between the embedding API's settings and the directive's, for the files
// that implement the API.
#include <optional>
#include <vector>

#include "embed/rezaro.h"
#include "image/program_image.h"
#include "processor/input_schedule.h"
#include "processor/machine_state.h"
#include "source/directive_line.h"

namespace rezaro::embed {

[[nodiscard]] Settings settingsOf(const DirectiveSettings& settings);
[[nodiscard]] DirectiveSettings directiveSettingsOf(const Settings& settings);
[[nodiscard]] ProgramImage imageOf(const Program& program);
[[nodiscard]] rezaro::MachineState coreState(const MachineState& state);

// The switches `in` until the first of `changes`, as the core's schedule
// from reset on; nothing when the changes are out of order or too wide.
[[nodiscard]] std::optional<InputSchedule> scheduleOf(std::uint8_t in,
                                                      const std::vector<InputChange>& changes);

}  // namespace rezaro::embed
