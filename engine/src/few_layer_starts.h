#pragma once

// The starts of the few-layer fit: a smooth model's layers merged into the count in several ways,
// the best model of one layer fewer split, and a smooth start made of the readings themselves
// when there is no smooth model. Internal to the engine.

#include <limits>
#include <span>

#include "bounded_fitter.h"
#include "depth_model.h"
#include "keltra/few_layer_fit.h"
#include "keltra/reading.h"

namespace keltra::detail {

struct CountFit {
  Parameters best;
  double misfit = std::numeric_limits<double>::infinity();
};

/// The best model of n layers (the fitter's) over the starts made from the smooth model and from
/// the best model of one layer fewer (each of its layers split in two).
CountFit FitCount(const BoundedFitter& fitter, const DepthModel& smooth, const CountFit* fewer);

/// A model of many layers made of the readings: each apparent resistivity (those of one
/// half-spread joined by their geometric mean) at a third of its half-spread, the interfaces
/// halfway in log between.
DepthModel SmoothStartOf(std::span<const Reading> readings);

}  // namespace keltra::detail
