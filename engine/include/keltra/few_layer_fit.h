#pragma once

// The earth of few layers that fits a Wenner sounding's points best with the exact layered-earth
// response, and how far each of its values could move and still fit.
//
//   keltra::Earth smooth = ...;  // e.g. the smooth interpretation's many layers
//   keltra::FewLayerResult fit = keltra::FitFewLayers(spacings, apparent, smooth);
//   fit.layers[0].resistivity, fit.layers[0].bottom, fit.layers[0].bottomRange.high, ...
//
// Everything is double precision and counted from 0. Lengths are in the spacings' unit,
// resistivities in ohm-m. Bad input and soundings that cannot be fitted throw EngineError with
// the reason in words. Every function and every const member is safe to call from many threads at
// once, on one object too.

#include <span>
#include <vector>

#include "keltra/earth.h"
#include "keltra/engine_error.h"
#include "keltra/export.h"

namespace keltra {

/// The exact Wenner response (the Hankel integral of the layered kernel, as ExactWennerResponse
/// gives it: within 3e-8 for contrasts up to 1e4, 3e-6 up to 1e6) at spacings fixed once: the
/// kernel is
/// sampled on one grid of lambda that every spacing shares, 20 samples a decade, and each
/// spacing's response is a dot product with its own filter weights, made here once.
class KELTRA_ENGINE_EXPORT WennerResponseAtSpacings {
 public:
  /// Throws EngineError kNotPositive naming a spacing that is not a positive number.
  explicit WennerResponseAtSpacings(std::span<const double> spacings);

  std::size_t size() const { return spacingCount_; }

  /// The apparent resistivity of `earth` at each spacing, into `response` (size() values). The
  /// object holds no scratch: threads may share it. Throws EngineError for an earth that is none
  /// (CheckEarth) and kInvalidInput for a span of another length than size().
  void Response(const Earth& earth, std::span<double> response) const;

  /// The same, and its derivatives with respect to the logarithms of the earth's values into
  /// `derivatives`, row by spacing: d rho_W / d ln rho_0 .. ln rho_(n-1), then d rho_W / d ln
  /// depth_0 .. ln depth_(n-2), the depths of the interfaces (2n - 1 columns).
  void ResponseAndDerivatives(const Earth& earth, std::span<double> response,
                              std::span<double> derivatives) const;

 private:
  friend struct FewLayerFitAccess;  // the fit's own calls, on earths it keeps valid
  struct Scratch;
  // Response and ResponseAndDerivatives without their checks.
  void Compute(const Earth& earth, std::span<double> response, std::span<double> derivatives,
               bool withDerivatives) const;
  // The kernel T(lambda) - rho_0 at every grid point, and its derivatives when asked for, into
  // the calling thread's scratch.
  void SampleKernel(const Earth& earth, bool derivatives, Scratch& scratch) const;
  // How many of a spacing's weights meet samples where more than the first layer is seen.
  std::size_t Seen(std::size_t spacing, const Scratch& scratch) const;

  std::size_t spacingCount_ = 0;
  std::vector<double> lambdas_;   // the shared grid, increasing
  std::vector<int> firstSample_;  // per spacing: its first grid point
  std::vector<int> sampleCount_;  // per spacing: how many
  std::vector<std::vector<double>> weights_;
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
  Earth model;                      // the same model, as values
  double rmsPercent = 0;            // the exact misfit: 100 sqrt(mean(((obs - calc) / obs)^2))
  double thresholdPercent = 0;      // the misfit the ranges allow
  /// The best misfit found for each count tried, by count (0 where not tried).
  std::vector<double> rmsPercentByCount;
};

/// The misfit the ranges allow: the best plus the larger of 0.5 percentage points and 30 % of it.
KELTRA_ENGINE_EXPORT double EquivalenceThreshold(double bestRmsPercent);

/// Fits few layers to the points (spacings increasing or not, apparent resistivities in ohm-m)
/// with the exact response. Starts from `smooth` (any model of many layers that follows the
/// curve, such as the automatic interpretation's) merged into the count in several ways, keeps
/// the best, and finds each value's range by profiling: the value fixed at trial levels, the
/// others fitted again, until the misfit reaches EquivalenceThreshold. With options.layers 0 the
/// count is the smallest from 2 whose best misfit is within the threshold of the next count's
/// best (so exact data of a three-layer earth give three), and never more than the points allow.
/// Throws EngineError naming the argument, the point and the value: kNotPositive for a spacing or
/// resistivity that is not a positive number, kInvalidInput for spans of two lengths, a start
/// that is no earth, a count of layers outside 2..8 or one the points cannot fix, a bottom
/// resistivity out of range; kNoPossibleModel when no model has a finite response at the points.
KELTRA_ENGINE_EXPORT FewLayerResult FitFewLayers(std::span<const double> spacings,
                                                 std::span<const double> apparentResistivities,
                                                 const Earth& smooth,
                                                 const FewLayerOptions& options = {});

}  // namespace keltra
