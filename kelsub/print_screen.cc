/*
 * Hands the console's current screen to the shell's printer request.
 */
#include "kelsub/print_screen.h"

#include "platform/machine.h"

namespace kelsub {

void PrintScreen(platform::Machine& machine) {
  machine.shell.printScreen(machine.console.screen());
}

}  // namespace kelsub
