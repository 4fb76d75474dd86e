#pragma once

// The apparent resistivity that a Wenner array measures over a horizontally layered earth,
// computed from the Hankel integral of the layered-earth kernel in double precision, with no
// part of the 14-coefficient filter that the interpretation fits with. It checks a model
// against physics rather than against the filter. Every function here is safe to call from
// many threads at once.

#include <complex>
#include <span>
#include <vector>

#include "keltra/earth.h"
#include "keltra/export.h"

namespace keltra {

/// The resistivity transform T(lambda), lambda in 1 / (length unit), by the recurrence from the
/// bottom half-space up.
KELTRA_ENGINE_EXPORT double ResistivityTransform(const Earth& earth, double lambda);

/// rho_W(a) = 2 rho_PP(a) - rho_PP(2a) at each spacing, with
/// rho_PP(r) = rho_1 + r * integral of (T(lambda) - rho_1) J0(lambda r) over lambda. The integral
/// is evaluated as a long digital filter derived from the Mellin transform of the Wenner kernel
/// 2 (J0(x) - J0(2x)), 32 samples a decade, which is exact for kernels whose log-domain
/// spectrum vanishes beyond the band; the layered kernel's spectrum decays like
/// exp(-pi |omega| / 2), so the error is near double precision. Throws EngineError naming the
/// value when `earth` is none (CheckEarth), kNotPositive for a spacing that is not a positive
/// number.
KELTRA_ENGINE_EXPORT std::vector<double> ExactWennerResponse(const Earth& earth,
                                                             std::span<const double> spacings);
KELTRA_ENGINE_EXPORT double ExactWennerResponse(const Earth& earth, double spacing);

/// The Mellin transform of the Wenner kernel 2 (J0(x) - J0(2x)) at 1 + i omega, from which the
/// response's digital filters are made: (2^(1 + i omega) - 1) Gamma((1 + i omega) / 2) /
/// Gamma((1 - i omega) / 2).
KELTRA_ENGINE_EXPORT std::complex<double> WennerKernelMellin(double omega);

/// 100 x sqrt(mean(((observed - calculated) / observed)^2)) in double precision. Throws
/// kInvalidInput for curves of no points or of two lengths, kDivisionByZero for an observed 0.
KELTRA_ENGINE_EXPORT double RmsPercentExact(std::span<const double> observed,
                                            std::span<const double> calculated);

}  // namespace keltra
