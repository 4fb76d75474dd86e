#pragma once

// Review of a complete sounding on its plot, the saving of its file, and the conversion of its
// spacings from feet to metres, before it is digitized and interpreted.

#include "keltra/program.h"

namespace keltra {

/// Draws the field-curve plot, then reviews it (entered after the editor and from the
/// next-action menu).
Step CurveReview(Keltra& k);

/// Reviews the plot already on the screen (entered after a loaded sounding was confirmed).
Step CurveReviewWithoutPlot(Keltra& k);

inline constexpr Step kCurveReview{CurveReview, "CurveReview"};
inline constexpr Step kCurveReviewWithoutPlot{CurveReviewWithoutPlot, "CurveReview"};

/// Writes the sounding's points with its title and unit to the file of its own kind, after the
/// offer to change its number. Returns false when the operator pressed Esc there (the caller goes
/// to the MainMenu).
bool SaveSounding(Keltra& k);

/// Multiplies the spacings by 0.3048: for a digitized sounding its digitized spacings, which the
/// plotted ones then copy; for a field sounding only the plotted ones (its digitized curve comes
/// later). Sets `units` to "METERS" and `convertedToMetres` to "Y".
void ConvertFeetToMetres(Keltra& k);

inline constexpr float kMetresPerFoot = 0.3048f;

}  // namespace keltra
