#pragma once

#include <string>

#include "keltra/program.h"
#include "keltra/steps.h"
#include "platform/scripted/scripted_machine.h"

namespace keltra {

/// KELTRA's program object on a scripted machine, for driving screens from a test.
struct KeltraRun {
  platform::ScriptedMachine machine;
  Keltra keltra{machine.machine()};

  /// Runs the screen loop from `first` until the key script runs out, and returns the name of the
  /// screen that was waiting then; "" when the run ended before that.
  std::string runFrom(Step first);
  ProgramState& state() { return keltra.state; }
  /// The machine as the screens after the survey-area question find it: a colour display, drive
  /// C: with the area's `directory` made on it, spacings in metres.
  void inSurveyArea(const std::string& directory);
};

}  // namespace keltra
