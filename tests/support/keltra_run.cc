/*
 * Turns the exception that ends a key script into the waiting screen's name, and presets the state
 * for screens past the survey-area question.
 */
#include "support/keltra_run.h"

#include <filesystem>

#include "platform/error.h"

namespace keltra {

std::string KeltraRun::runFrom(Step first) {
  try {
    RunScreens(keltra, first);
  } catch (const platform::ScriptExhausted&) {
    return machine.console().screenName();
  }
  return "";
}

void KeltraRun::inSurveyArea(const std::string& directory) {
  ProgramState& st = state();
  st.displayType = DisplayType::kEga;
  st.units = "METERS";
  st.drive = "C:";
  // Makes missing parents too; an existing directory is no error.
  st.directoryName = directory;
  std::filesystem::create_directories(machine.driveDirectory('C') / directory);
}

}  // namespace keltra
