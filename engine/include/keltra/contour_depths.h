#pragma once

// The depths at which a layered earth's resistivity passes given values, as MORDAX tabulates
// them and keltra-survey's section draws them. The staircase of layers becomes a curve through
// the middle of each layer (in log depth) at its resistivity and through each interface at the
// geometric mean of the two layers beside it; the curve is read linearly in the logarithms of
// depth and resistivity, in single precision as MORDAX reads it.
//
//   const std::vector<keltra::ContourCrossing> found =
//       keltra::ContourCrossings(earth, keltra::DefaultContourValues());
//   // found[i].depth, found[i].value, from the surface down

#include <span>
#include <vector>

#include "keltra/earth.h"
#include "keltra/export.h"

namespace keltra {

/// The most values one search takes, and the most crossings it reports.
inline constexpr int kMaxContourValueCount = 35;
inline constexpr int kMaxContourCrossings = 100;
/// The most layers an earth may have here.
inline constexpr int kMaxContourLayers = 50;

/// Where the curve passes one value: the depth, in the unit of the earth's thicknesses.
struct ContourCrossing {
  double depth = 0;
  double value = 0;
};

/// The 24 values MORDAX uses when it has no values file: 1, 1.5, 2, 3, 4.5, 7 in four decades.
KELTRA_ENGINE_EXPORT std::vector<double> DefaultContourValues();

/// The crossings of the earth's curve with `values`, in the order the curve meets them from the
/// top (the values are swept with one index carried from segment to segment, upwards on a rising
/// segment and downwards on a falling one); a value equal to a curve point is found on the
/// segment that ends there. The curve's ends lie half a logarithmic step beyond the first and
/// last interfaces, the step being that to the neighbouring interface, or a decade for an earth
/// of one interface. A half-space crosses nothing. At most kMaxContourCrossings are reported.
/// Throws EngineError naming the argument, the point and the value: for an earth that is none
/// (CheckEarth); kNotPositive for a value that is not a positive number; kInvalidInput for an
/// earth of more than kMaxContourLayers layers or whose depths leave the single-precision range,
/// and values that decrease or number more than kMaxContourValueCount.
KELTRA_ENGINE_EXPORT std::vector<ContourCrossing> ContourCrossings(const Earth& earth,
                                                                   std::span<const double> values);

}  // namespace keltra
