/*
 * Hands the screen loop a handler that passes ErrorHandler the code but not the step.
 */
#include "keltra/program.h"

#include "keltra/error_handler.h"

namespace keltra {

void RunScreens(Keltra& keltra, Step first) {
  kelsub::RunScreenLoop(keltra, keltra.console(), first,
                        [](Keltra& k, Step, int code) { return ErrorHandler(k, code); });
}

}  // namespace keltra
