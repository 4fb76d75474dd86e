#pragma once

// The earth of few layers that fits a sounding's readings best with the exact layered-earth
// response, each reading with its own electrodes (any array, overlapping Schlumberger segments
// as they were measured), and how far each of its values could move and still fit.
//
//   std::vector<keltra::Reading> readings = ...;  // electrodes, apparent resistivity, error
//   keltra::FewLayerResult fit = keltra::FitFewLayers(readings);
//   fit.layers[0].resistivity, fit.layers[0].bottom, fit.layers[0].bottomRange.high, ...
//
// Wenner soundings keep their own form (spacings, apparent resistivities and a smooth start),
// which is the same fit of Wenner alpha readings without errors.
//
// Everything is double precision and counted from 0. Lengths are in the spacings' unit,
// resistivities in ohm-m. Bad input and soundings that cannot be fitted throw EngineError with
// the reason in words.

#include <limits>
#include <span>
#include <vector>

#include "keltra/array_response.h"
#include "keltra/earth.h"
#include "keltra/engine_error.h"
#include "keltra/export.h"
#include "keltra/reading.h"

namespace keltra {

/// The exact Wenner response (the Hankel integral of the layered kernel, as ExactWennerResponse
/// gives it: within 3e-8 for contrasts up to 1e4, 3e-6 up to 1e6) at spacings fixed once: the
/// kernel is sampled on one grid of lambda that every spacing shares, 20 samples a decade, and
/// each spacing's response is a dot product with its own filter weights, made here once. Safe to
/// share between threads: each call has scratch of its own (ArrayResponseAtElectrodes, which
/// gives the same numbers at WennerAlpha electrodes, takes a workspace).
class KELTRA_ENGINE_EXPORT WennerResponseAtSpacings {
 public:
  /// Throws EngineError kNotPositive naming a spacing that is not a positive number.
  explicit WennerResponseAtSpacings(std::span<const double> spacings);

  std::size_t size() const { return weights_.size(); }

  /// The apparent resistivity of `earth` at each spacing, into `response` (size() values). Throws
  /// EngineError for an earth that is none (CheckEarth) and kInvalidInput for a span of another
  /// length than size().
  void Response(const Earth& earth, std::span<double> response) const;

  /// The same, and its derivatives with respect to the logarithms of the earth's values into
  /// `derivatives`, row by spacing: d rho_W / d ln rho_0 .. ln rho_(n-1), then d rho_W / d ln
  /// depth_0 .. ln depth_(n-2), the depths of the interfaces (2n - 1 columns).
  void ResponseAndDerivatives(const Earth& earth, std::span<double> response,
                              std::span<double> derivatives) const;

 private:
  friend struct detail::GridKernel;
  std::vector<double> lambdas_;   // the shared grid, increasing
  std::vector<int> firstSample_;  // per spacing: its first grid point
  std::vector<std::vector<double>> weights_;
};

/// Where the values are searched: every resistivity within kMinResistivity..kMaxResistivity, every
/// interface from a tenth of the smallest spacing to twice the largest, which is what the
/// spacings can see (for any array, of the readings' HalfSpread, which is a Wenner array's
/// spacing).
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
  /// false: no range is profiled (each is the value itself), for a fit that only starts another
  /// (the line fit, whose ranges are its own).
  bool ranges = true;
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
  /// The misfit the ranges allow. With errors, the RMS per cent of the model at the edge of the
  /// chi-squared threshold is not defined: this is then rmsPercent, and the ranges' threshold is
  /// thresholdChiSquaredPerReading.
  double thresholdPercent = 0;
  /// The best misfit found for each count tried, by count (0 where not tried).
  std::vector<double> rmsPercentByCount;

  // With errors (the readings' relativeError above 0) the fit minimises chi-squared,
  // sum of ((ln obs - ln calc) / error)^2; without, the squares of (obs - calc) / obs.
  bool weighted = false;
  /// Chi-squared over the count of readings; NaN without errors.
  double chiSquaredPerReading = std::numeric_limits<double>::quiet_NaN();
  /// The ranges' threshold in chi-squared per reading (NaN without errors): the best chi-squared
  /// plus kRangeChiSquaredRise times the larger of 1 and the best chi-squared per degree of
  /// freedom (a fit worse than its errors widens its ranges rather than narrowing them).
  double thresholdChiSquaredPerReading = std::numeric_limits<double>::quiet_NaN();
  /// Chi-squared per reading of the best fit of each count tried, by count (NaN where not tried
  /// or without errors).
  std::vector<double> chiSquaredPerReadingByCount;
  /// The best chi-squared is far above its degrees of freedom (above N - p + 4 sqrt(2 (N - p))):
  /// the errors are too small or the earth is not layered; the ranges are widened by it.
  bool errorsUnderstated = false;
  /// The relative noise (per cent) the count rule judged by: without errors, the larger of the
  /// RMS the fit with most layers tried leaves scaled by sqrt(N / (N - p)) (or a fit of fewer
  /// that leaves less) and the floor below (kLeastNoisePercent, RoundingPercent); with errors, 0.
  double noisePercent = 0;

  /// Per reading, in the readings' order: the model's apparent resistivity and
  /// 100 (obs - calc) / obs.
  std::vector<double> calculated, residualsPercent;
};

/// The rise of chi-squared above its best that bounds a value's range with errors: 95 % for one
/// value.
inline constexpr double kRangeChiSquaredRise = 3.84;
/// The count rule keeps a layer more (two values more) when chi-squared falls by more than this
/// (99 % of chi-squared with 2 degrees of freedom), or two more (four values) by more than
/// kTwoLayersChiSquaredGain (99 % with 4). Counts are fitted two beyond the one chosen (as far
/// as the readings allow), and the fits so far set the noise: with errors, chi-squared is
/// divided by the least chi-squared per degree of freedom of the counts fitted when that is
/// above 1 (errors understated); without, chi-squared is N (rms / noise)^2, the noise being
/// FewLayerResult::noisePercent.
inline constexpr double kLayerChiSquaredGain = 9.21;
inline constexpr double kTwoLayersChiSquaredGain = 13.28;
/// The least noise the count rule assumes without errors: the numbers' own rounding
/// (RoundingPercent), but never below kLeastNoisePercent, the accuracy of the fit itself.
inline constexpr double kLeastNoisePercent = 0.002;

/// The RMS relative error (per cent) of the apparent resistivities' rounding to the decimal
/// digits they show (a value with d significant digits as written, up to 15; each rounded value
/// off by a uniform error of half a unit of its last digit).
KELTRA_ENGINE_EXPORT double RoundingPercent(std::span<const Reading> readings);

/// The misfit the ranges allow: the best plus the larger of 0.5 percentage points and 30 % of it.
KELTRA_ENGINE_EXPORT double EquivalenceThreshold(double bestRmsPercent);

/// Fits few layers to the readings, each with its own electrodes, weighted by their errors
/// when they have them. Starts from `smooth` (any model of many layers that follows the curve)
/// merged into the count in several ways, or, without one, from a smooth start made of the
/// readings (each apparent resistivity placed at a third of its half-spread); keeps the best,
/// and finds each value's range by profiling: the value fixed at trial levels, the others
/// fitted again, until the misfit reaches the threshold (chi-squared with errors,
/// EquivalenceThreshold without). With options.layers 0 the count is chosen by the rule above
/// from 2 up, never more than the readings allow (values fitted fewer than the readings) nor
/// kMaxFewLayers. Throws EngineError for bad readings
/// (CheckReadings), a bad start or options, or too few readings for the count.
KELTRA_ENGINE_EXPORT FewLayerResult FitFewLayers(std::span<const Reading> readings,
                                                 const FewLayerOptions& options = {});
KELTRA_ENGINE_EXPORT FewLayerResult FitFewLayers(std::span<const Reading> readings,
                                                 const Earth& smooth,
                                                 const FewLayerOptions& options = {});

/// Fits few layers to the points (spacings increasing or not, apparent resistivities in ohm-m)
/// with the exact response: the fit above of the readings WennerAlpha(spacing) without errors,
/// from `smooth` (such as the automatic interpretation's many layers). With options.layers 0
/// the count is chosen by the rule above.
/// Throws EngineError naming the argument, the point and the value: kNotPositive for a spacing or
/// resistivity that is not a positive number, kInvalidInput for spans of two lengths, a start
/// that is no earth, options out of range or too few points for the count.
KELTRA_ENGINE_EXPORT FewLayerResult FitFewLayers(std::span<const double> spacings,
                                                 std::span<const double> apparentResistivities,
                                                 const Earth& smooth,
                                                 const FewLayerOptions& options = {});

}  // namespace keltra
