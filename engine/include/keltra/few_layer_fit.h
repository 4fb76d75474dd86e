#pragma once

// The earth of few layers that fits a Wenner sounding's points best with the exact layered-earth
// response, and how far each of its values could move and still fit.
//
//   keltra::FewLayerModel smooth = ...;  // e.g. the automatic interpretation's many layers
//   keltra::FewLayerResult fit = keltra::FitFewLayers(spacings, apparent, smooth);
//   fit.layers[0].resistivity, fit.layers[0].bottom, fit.layers[0].bottomRange.high, ...
//
// Everything is double precision and counted from 0. Lengths are in the spacings' unit,
// resistivities in ohm-m. Bad input and soundings that cannot be fitted throw EngineError with
// the reason in words.

#include <span>
#include <vector>

#include "keltra/engine_error.h"

namespace keltra {

/// Layers from the top: the resistivity of each, and the depth of each interface (one fewer; the
/// last layer is the half-space).
struct FewLayerModel {
  std::vector<double> resistivities;
  std::vector<double> depths;
};

/// The exact Wenner response (the Hankel integral of the layered kernel, as ExactWennerResponse
/// gives it: within 3e-8 for contrasts up to 1e4, 3e-6 up to 1e6) at spacings fixed once: the
/// kernel is
/// sampled on one grid of lambda that every spacing shares, 20 samples a decade, and each
/// spacing's response is a dot product with its own filter weights, made here once.
class WennerResponseAtSpacings {
 public:
  /// Spacings must be positive and finite.
  explicit WennerResponseAtSpacings(std::span<const double> spacings);

  std::size_t size() const { return spacingCount_; }

  /// The apparent resistivity of `model` at each spacing, into `response` (size() values).
  void Response(const FewLayerModel& model, std::span<double> response) const;

  /// The same, and its derivatives with respect to the logarithms of the model's values into
  /// `derivatives`, row by spacing: d rho_W / d ln rho_0 .. ln rho_(n-1), then d rho_W / d ln
  /// depth_0 .. ln depth_(n-2) (2n - 1 columns).
  void ResponseAndDerivatives(const FewLayerModel& model, std::span<double> response,
                              std::span<double> derivatives) const;

 private:
  // The kernel T(lambda) - rho_0 at every grid point, and its derivatives when asked for.
  void SampleKernel(const FewLayerModel& model, bool derivatives) const;
  // How many of a spacing's weights meet samples where more than the first layer is seen.
  std::size_t Seen(std::size_t spacing) const;

  std::size_t spacingCount_ = 0;
  std::vector<double> lambdas_;   // the shared grid, increasing
  std::vector<int> firstSample_;  // per spacing: its first grid point
  std::vector<int> sampleCount_;  // per spacing: how many
  std::vector<std::vector<double>> weights_;
  // Scratch of the last sampling: excess[g] and, row by grid point, dT/d ln value.
  mutable std::size_t seen_ = 0;  // grid points below the first layer's opacity
  mutable std::vector<double> excess_, kernelDerivatives_, transforms_, tanhs_, sech2s_,
      byThickness_;
};

/// Where the values are searched: every resistivity within kMinResistivity..kMaxResistivity, every
/// interface from a tenth of the smallest spacing to twice the largest, which is what the
/// spacings can see.
inline constexpr double kMinResistivity = 1e-3;
inline constexpr double kMaxResistivity = 1e6;
inline constexpr double kShallowestInterface = 0.1;  // times the smallest spacing
inline constexpr double kDeepestInterface = 2.0;     // times the largest spacing

/// The counts of layers that may be asked for.
inline constexpr int kMinFewLayers = 2;
inline constexpr int kMaxFewLayers = 8;

struct FewLayerOptions {
  int layers = 0;                // kMinFewLayers..kMaxFewLayers; 0 chooses the count
  double bottomResistivity = 0;  // above 0: the last layer's resistivity, fixed
};

/// The values a value takes over every model of the same count whose exact misfit is within the
/// threshold. A side that reached the limit of the search is marked: the earth may go further.
struct ValueRange {
  double low = 0, high = 0;
  bool lowAtLimit = false, highAtLimit = false;
};

struct FittedLayer {
  double resistivity = 0;
  ValueRange resistivityRange;
  double bottom = 0;  // the depth of its lower interface; 0 for the last layer
  ValueRange bottomRange;
};

struct FewLayerResult {
  std::vector<FittedLayer> layers;  // from the surface down
  FewLayerModel model;              // the same model, as values
  double rmsPercent = 0;            // the exact misfit: 100 sqrt(mean(((obs - calc) / obs)^2))
  double thresholdPercent = 0;      // the misfit the ranges allow
  /// The best misfit found for each count tried, by count (0 where not tried).
  std::vector<double> rmsPercentByCount;
};

/// The misfit the ranges allow: the best plus the larger of 0.5 percentage points and 30 % of it.
double EquivalenceThreshold(double bestRmsPercent);

/// Fits few layers to the points (spacings increasing or not, apparent resistivities in ohm-m)
/// with the exact response. Starts from `smooth` (any model of many layers that follows the
/// curve, such as the automatic interpretation's) merged into the count in several ways, keeps
/// the best, and finds each value's range by profiling: the value fixed at trial levels, the
/// others fitted again, until the misfit reaches EquivalenceThreshold. With options.layers 0 the
/// count is the smallest from 2 whose best misfit is within the threshold of the next count's
/// best (so exact data of a three-layer earth give three), and never more than the points allow.
FewLayerResult FitFewLayers(std::span<const double> spacings,
                            std::span<const double> apparentResistivities,
                            const FewLayerModel& smooth, const FewLayerOptions& options = {});

}  // namespace keltra
