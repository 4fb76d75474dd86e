#pragma once

// The apparent resistivity that a Wenner array measures over a horizontally layered earth,
// computed from the Hankel integral of the layered-earth kernel in double precision, with no
// part of the 14-coefficient filter that the interpretation fits with. It checks a model
// against physics rather than against the filter.

#include <complex>
#include <span>
#include <vector>

#include "keltra/sounding.h"

namespace survey {

/// Layers from the top: resistivities (ohm-m) of all layers, thicknesses of all but the last,
/// which is the half-space. Lengths in any one unit, the spacings' unit.
struct LayeredEarth {
  std::vector<double> resistivities;
  std::vector<double> thicknesses;
};

/// The earth a saved model stands for: thicknesses from the running depths; the bottom layer's
/// depth (99999) is not a depth.
LayeredEarth EarthFromModel(const kelsub::LayeredModel& model);

/// The resistivity transform T(lambda), lambda in 1 / (length unit), by the recurrence from the
/// bottom half-space up.
double ResistivityTransform(const LayeredEarth& earth, double lambda);

/// rho_W(a) = 2 rho_PP(a) - rho_PP(2a) at each spacing, with
/// rho_PP(r) = rho_1 + r * integral of (T(lambda) - rho_1) J0(lambda r) over lambda. The integral
/// is evaluated as a long digital filter derived from the Mellin transform of the Wenner kernel
/// 2 (J0(x) - J0(2x)), 32 samples a decade, which is exact for kernels whose log-domain
/// spectrum vanishes beyond the band; the layered kernel's spectrum decays like
/// exp(-pi |omega| / 2), so the error is near double precision. Spacings must be positive.
std::vector<double> ExactWennerResponse(const LayeredEarth& earth,
                                        std::span<const double> spacings);
double ExactWennerResponse(const LayeredEarth& earth, double spacing);

/// The Mellin transform of the Wenner kernel 2 (J0(x) - J0(2x)) at 1 + i omega, from which the
/// response's digital filters are made: (2^(1 + i omega) - 1) Gamma((1 + i omega) / 2) /
/// Gamma((1 - i omega) / 2).
std::complex<double> WennerKernelMellin(double omega);

/// 100 x sqrt(mean(((observed - calculated) / observed)^2)) in double precision; observed values
/// must not be 0.
double RmsPercentExact(std::span<const double> observed, std::span<const double> calculated);

}  // namespace survey
