#pragma once

#include <optional>

#include "keltra/program.h"
#include "platform/machine.h"

namespace keltra {

/// Runs KELTRA on `machine` from start-up to the end of the run; returns the exit status (0).
int Run(platform::Machine& machine);

/// Tries the graphics modes 16-colour, monochrome, two-colour in that order and stores the first
/// that works in displayType (the display is left in it), or kNone. Returns a screen only when the
/// handler abandoned the check.
std::optional<Step> DetectDisplay(Keltra& keltra);

}  // namespace keltra
