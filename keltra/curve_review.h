#pragma once

// The saving of a reviewed sounding's file and the conversion of its spacings from feet to
// metres (the review itself is CurveReview, steps.h).

#include "keltra/program.h"
#include "keltra/saving.h"

namespace keltra {

/// "Save this Sounding ?": writes the sounding's points with its title and unit to the file of
/// its own kind, after the offer to change its number (OfferSave).
SaveOutcome SaveSounding(Keltra& k);

/// Multiplies the spacings by keltra::kMetresPerFoot: for a digitized sounding its digitized
/// spacings, which the plotted ones then copy; for a field sounding only the plotted ones (its
/// digitized curve comes later). Sets `units` to "METERS" and `convertedToMetres`.
void ConvertFeetToMetres(Keltra& k);

}  // namespace keltra
