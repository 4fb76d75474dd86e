#pragma once

// CONTSUB: the contour resistivities MORDAX reports depths for, from "contval.dat" in the working
// directory (edited by hand) or, when there is none, the built-in list.

#include <string_view>

#include "keltra/detail/contour_curve.h"
#include "keltra/detail/contour_values.h"

namespace platform {
class Console;
struct Machine;
}  // namespace platform

namespace mordax {

using keltra::ContourValues;

/// What the contour values' own error handler makes of a failure to read the file.
enum class ContourFileFailure {
  kMissing,   // 53 (file not found), 52 (bad file name or number): the presets
  kNoValues,  // a directory, a file far too large, one that may not be read: the presets
  kStop,      // anything else: "error " and the code on the current line; the program stops
};
ContourFileFailure ContourFileErrorHandler(platform::Console& console, int code);

/// Shows " LOADING CONTOUR VALUES ", then fills `contours` from "contval.dat" (the name found in
/// any letter case) or from the presets, with their two messages and a key press: " FILE OF
/// CONTOUR VALUES NOT FOUND " without the file, " contval.dat HOLDS NO CONTOUR VALUES " for one
/// that cannot be read or holds none (HoldsContourValues). Values out of order cut the list before
/// the first value smaller than the one before it, with "ERROR VALUE OUT OF ORDER" and a key
/// press. Returns false when a failure of the disk means that the program must stop.
bool LoadContourValues(platform::Machine& machine, ContourValues& contours);

/// What LoadContourValues makes of the text of a "contval.dat" it could read, with the same
/// messages: the presets after " contval.dat HOLDS NO CONTOUR VALUES " for a text that holds none,
/// the values otherwise, cut where they leave their order. No drive: the fuzzers read texts so.
void ContourValuesFromText(platform::Console& console, std::string_view text,
                           ContourValues& contours);

}  // namespace mordax
