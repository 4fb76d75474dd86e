#include "mordax/mordax.h"

#include "kelsub/console_routines.h"
#include "mordax/error_handler.h"
#include "mordax/program.h"
#include "mordax/screens.h"
#include "platform/error.h"

namespace mordax {

int Run(platform::Machine& machine) {
  Mordax mordax{machine, {}};
  Screen screen = PrinterQuestion;
  while (screen) {
    try {
      screen = screen(mordax).next;
    } catch (const platform::MachineError& e) {
      switch (MordaxErrorHandler(mordax, e.code())) {
        case Resume::kRetry:
          break;  // the same screen again
        case Resume::kContinue:
          // Nothing after a failed step is left to do on this screen: on to the list it leads to.
          screen = mordax.state.dataDirectory.empty() ? Screen{SelectDrive} : Screen{SelectSounding};
          break;
        case Resume::kSelectDrive:
          screen = SelectDrive;
          break;
        case Resume::kEnd:
          kelsub::PressAnyKey(machine.console);  // the message stays readable
          mordax.state.exitCode = 1;
          screen = nullptr;
          break;
      }
    }
  }
  return mordax.state.exitCode;
}

}  // namespace mordax
