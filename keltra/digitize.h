#pragma once

#include "keltra/program.h"

namespace keltra {

/// Digitizes the field sounding whose plot is on the screen: a natural spline through the points
/// in the log-log plane, read off at 1/8-decade steps down from the largest spacing, drawn over
/// the field curve. The samples become the digitized curve and `pointCount` their number. Offers
/// to save the DGT file when a drive and a survey-area directory are set, else waits for a key.
/// Goes on to the automatic interpretation; Esc goes to the MainMenu. A sounding whose spacings
/// decrease somewhere cannot be splined: it is refused with a message and goes to the edit menu.
Step DigitizeSounding(Keltra& keltra);

inline constexpr Step kDigitizeSounding{DigitizeSounding, "DigitizeSounding"};

/// The digitizing itself, without the screen's questions: splines points 1..pointCount of the
/// spacings and resistivities, draws the samples' line on the plot window, and fills the
/// digitized arrays and `pointCount` (0 when the samples do not fit the arrays).
void DigitizeFieldCurve(Keltra& keltra);

}  // namespace keltra
