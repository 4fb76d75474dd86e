/*
 * Starts each run with fresh state, lets the screen loop drive it from the printer question, and
 * returns the exit code left in that state.
 */
#include "mordax/mordax.h"

#include "kelsub/screen_loop.h"
#include "mordax/error_handler.h"
#include "mordax/program.h"
#include "mordax/screens.h"

namespace mordax {

int Run(platform::Machine& machine) {
  Mordax mordax{machine, {}};
  kelsub::RunScreenLoop(mordax, machine.console, {PrinterQuestion, "PrinterQuestion"},
                        ResumeScreen);
  return mordax.state.exitCode;
}

}  // namespace mordax
