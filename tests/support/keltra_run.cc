#include "support/keltra_run.h"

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

}  // namespace keltra
