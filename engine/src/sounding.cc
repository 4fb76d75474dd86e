/*
 * Copies a sounding's points between its digitized and plotted arrays and scales its spacings in
 * place. Points are one-based, and a pointCount above kMaxPoints is cut to the arrays' size.
 */
#include "keltra/detail/sounding.h"

#include <algorithm>

#include "keltra/detail/arithmetic.h"

namespace keltra {

void PlotDigitizedCurve(Sounding& sounding) {
  for (int i = 1; i <= std::min<int>(sounding.pointCount, kMaxPoints); ++i) {
    sounding.spacings[i] = sounding.digitizedSpacings[i];
    sounding.resistivities[i] = sounding.digitizedResistivities[i];
  }
}

void TakePlottedCurveAsDigitized(Sounding& sounding) {
  for (int i = 1; i <= std::min<int>(sounding.pointCount, kMaxPoints); ++i) {
    sounding.digitizedSpacings[i] = sounding.spacings[i];
    sounding.digitizedResistivities[i] = sounding.resistivities[i];
  }
}

// Call once per sounding: the flag is set here but not tested, and a second call would multiply
// the spacings again.
void ConvertSpacingsToMetres(Sounding& sounding) {
  sounding.convertedToMetres = true;
  for (int i = 1; i <= std::min<int>(sounding.pointCount, kMaxPoints); ++i) {
    if (sounding.kind == SoundingKind::kDigitized) {
      sounding.digitizedSpacings[i] = sounding.digitizedSpacings[i] * kMetresPerFoot;
      // The plotted spacing is replaced by the scaled digitized one.
      sounding.spacings[i] = sounding.digitizedSpacings[i];
    } else {
      sounding.spacings[i] = sounding.spacings[i] * kMetresPerFoot;
    }
  }
}

}  // namespace keltra
