#include "embed/conversions.h"

namespace rezaro::embed {

Settings settingsOf(const DirectiveSettings& settings) {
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
    case Clock::Manual:
      break;
  }
  return directive;
}

}  // namespace rezaro::embed
