#pragma once

// The smoothest earth of many thin layers that fits a sounding's readings just enough (after
// Constable, Parker and Constable, 1987): the layers are fixed, log-spaced from a tenth of the
// smallest half-spread to twice the largest, so below the deepest reach; their log
// resistivities are fitted, with the roughness sum of (ln rho_(j+1) - ln rho_j)^2 as small as
// the target misfit allows. Any array, each reading with its own electrodes.
//
//   keltra::OccamResult smooth = keltra::FitOccam(readings);
//   smooth.earth.resistivities[j], smooth.depths[j], smooth.targetReached, ...
//
// Each step linearises the response at the present model and, over a sweep of the Lagrange
// multiplier mu, solves min chi-squared + mu roughness; it keeps the largest mu whose misfit
// reaches the target, or, while none does, the smallest misfit. The fit ends when the target is
// reached and the roughness no longer falls, or after kOccamMaxIterations steps.
//
// Double precision; lengths in the electrodes' unit, resistivities in ohm-m. Bad readings or
// options throw EngineError naming them.

#include <limits>
#include <span>
#include <vector>

#include "keltra/earth.h"
#include "keltra/export.h"
#include "keltra/reading.h"

namespace keltra {

inline constexpr int kOccamMinLayers = 10;
inline constexpr int kOccamMaxLayers = 60;
inline constexpr int kOccamMaxIterations = 20;

struct OccamOptions {
  int layers = 30;  // kOccamMinLayers..kOccamMaxLayers
  /// Without errors: the RMS misfit (per cent, of (obs - calc) / obs) aimed at, above 0. With
  /// errors the target is chi-squared per reading 1 and this is not used.
  double targetRmsPercent = 1.0;
};

struct OccamResult {
  /// The fitted earth: options.layers layers, the thicknesses fixed, the last the half-space.
  Earth earth;
  /// The depth of the bottom of each layer but the last (the running sums of the thicknesses).
  std::vector<double> depths;
  double rmsPercent = 0;  // 100 sqrt(mean(((obs - calc) / obs)^2))
  /// With errors: chi-squared (of (ln obs - ln calc) / error) over the count of readings, and the
  /// target 1; both NaN without errors, whose target is targetRmsPercent.
  double chiSquaredPerReading = std::numeric_limits<double>::quiet_NaN();
  double targetChiSquaredPerReading = std::numeric_limits<double>::quiet_NaN();
  double targetRmsPercent = 0;
  /// Whether the misfit reached its target; when not, the model is the best misfit found.
  bool targetReached = false;
  double roughness = 0;           // sum of (ln rho_(j+1) - ln rho_j)^2
  double lagrangeMultiplier = 0;  // mu of the last step
  int iterations = 0;
  /// Per reading, in the readings' order: the model's apparent resistivity and
  /// 100 (obs - calc) / obs.
  std::vector<double> calculated, residualsPercent;
};

/// Fits the smoothest many-layer earth to the readings (CheckReadings), weighted by their
/// errors when they have them. Needs at least 3 readings.
KELTRA_ENGINE_EXPORT OccamResult FitOccam(std::span<const Reading> readings,
                                          const OccamOptions& options = {});

}  // namespace keltra
