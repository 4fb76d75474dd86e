#include "keltra/program.h"

#include "keltra/error_handler.h"
#include "platform/error.h"

namespace keltra {

void RunScreens(Keltra& keltra, Step first) {
  Step step = first;
  while (!step.ends()) {
    keltra.console().setScreenName(step.name);
    try {
      step = step.screen(keltra);
    } catch (const platform::MachineError& error) {
      keltra.console().setScreenName("ErrorHandler");
      step = ErrorHandler(keltra, error.code(), 0);
    }
  }
}

}  // namespace keltra
