#pragma once

// The digitizing on the plot (the screen around it is DigitizeSounding, steps.h).

#include "keltra/program.h"

namespace keltra {

/// The digitizing itself, without the screen's questions: splines points 1..pointCount of the
/// spacings and resistivities, draws the samples' line on the plot window, and fills the
/// digitized arrays and `pointCount` (0 when the samples do not fit the arrays).
void DigitizeFieldCurve(Keltra& keltra);

}  // namespace keltra
