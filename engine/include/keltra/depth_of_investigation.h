#pragma once

// How deep a sounding's readings see into the model fitted to them: the depth of investigation
// from the model's own sensitivity, not from the largest spacing alone: a resistive basement
// that the current avoids makes it shallower.
//
//   double doi = keltra::DepthOfInvestigation(forward, model, errors, shallowest, deepest);
//
// The rule. For a depth z, let A_i(z) = d ln f_i / d ln rho(below z), the change of reading i's
// log response when every resistivity below z changes by one log unit together (the sum of its
// sensitivities to thin layers below z; 1 at z = 0, falling to 0 with depth). An earth whose
// resistivities below z are kDoiFactor times larger or smaller moves the readings, in RMS and in
// units of their errors, by sqrt(mean_i (ln(kDoiFactor) A_i(z) / e_i)^2). The depth of
// investigation is the deepest z where that is still kDoiThreshold: below it, such an earth fits
// the readings as well within their errors. (Over a uniform earth with 3 % errors it lies near
// the largest Wenner spacing; a resistive basement, which the current avoids, raises it.) The
// readings' errors e_i enter as fractions; without errors, a field sounding's usual
// kDoiAssumedError (or the fit's own misfit, when larger) stands in.

#include <span>

#include "keltra/earth.h"
#include "keltra/export.h"
#include "keltra/line_fit.h"

namespace keltra {

inline constexpr double kDoiFactor = 2.0;
inline constexpr double kDoiThreshold = 1.0;
inline constexpr double kDoiAssumedError = 0.03;
/// The model is split into this many thin layers of equal log thickness for the sensitivities.
inline constexpr int kDoiThinLayers = 60;

/// The depth of investigation of `model` for the readings of `forward` with relative `errors`
/// (one a reading, fractions), searched from `shallowest` to `deepest` (the thin layers' span,
/// deepest well below the deepest reach, shallowest above the first interface). Returns
/// `shallowest` when even the whole earth below it is not seen, `deepest` when all of it is.
KELTRA_ENGINE_EXPORT double DepthOfInvestigation(const SoundingForward& forward, const Earth& model,
                                                 std::span<const double> errors, double shallowest,
                                                 double deepest);

/// The relative error that stands in for readings without one: kDoiAssumedError, or the fit's
/// RMS misfit (percent) as a fraction when that is larger.
KELTRA_ENGINE_EXPORT double DoiAssumedError(double rmsPercent);

}  // namespace keltra
