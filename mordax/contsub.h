#pragma once

// CONTSUB: the contour resistivities MORDAX reports depths for, from "contval.dat" in the working
// directory (edited by hand) or, when there is none, the built-in list.

#include "keltra/contour_depths.h"
#include "keltra/contour_values.h"

namespace platform {
class Console;
struct Machine;
}  // namespace platform

namespace mordax {

/// What the contour values' own error handler does with a failure while they load: 53 (file not
/// found) and 52 (bad file name or number) continue, so the presets are used; any other code prints
/// "error " and the code on the current line and the program must stop (returns false).
bool ContourFileErrorHandler(platform::Console& console, int code);

/// Shows " LOADING CONTOUR VALUES ", then fills `contours` from "contval.dat" (the name found in
/// any letter case) or from the presets, with their two messages and a key press. Values out of
/// order cut the list before the first value smaller than the one before it, with
/// "ERROR VALUE OUT OF ORDER" and a key press. Returns false when a failure other than a missing
/// file means that the program must stop.
bool LoadContourValues(platform::Machine& machine, ContourValues& contours);

}  // namespace mordax
