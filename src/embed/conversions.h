#pragma once

// Between the embedding API's settings and the directive's, for the files
// that implement the API.
#include "embed/rezaro.h"
#include "source/directive_line.h"

namespace rezaro::embed {

[[nodiscard]] Settings settingsOf(const DirectiveSettings& settings);
[[nodiscard]] DirectiveSettings directiveSettingsOf(const Settings& settings);

}  // namespace rezaro::embed
