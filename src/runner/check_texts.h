/*
 * Turns each entry of check_texts.def into a constexpr RunnerText in check_texts; its size leaves
 * out the literal's closing null.
 */
#pragma once

#include "runner/runner_texts.h"

namespace rezaro {

namespace check_texts {

#define REZARO_RUNNER_TEXT(name, bytes, japanese, english) \
  inline constexpr RunnerText name{{bytes, sizeof(bytes) - 1}, japanese, english};
#include "runner/check_texts.def"
#undef REZARO_RUNNER_TEXT

}  // namespace check_texts

}  // namespace rezaro
