#pragma once

// The ranges of the few-layer fit's values: each profiled, held at trial levels with the others
// fitted again, out to where the misfit reaches the threshold. Internal to the engine.

#include <functional>
#include <vector>

#include "bounded_fitter.h"
#include "few_layer_starts.h"
#include "keltra/few_layer_fit.h"

namespace keltra::detail {

/// The range of each value (in the order of Parameters) over the models of the fitter's count
/// whose misfit is within thresholdOf(best misfit). A profile that finds a better model than
/// `best` replaces it and starts the ranges again from it, twice at most.
std::vector<ValueRange> ProfileRanges(const BoundedFitter& fitter, CountFit& best,
                                      const std::function<double(double)>& thresholdOf);

}  // namespace keltra::detail
