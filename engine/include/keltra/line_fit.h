#pragma once

// The soundings of a survey line fitted together: every sounding has the same count of layers,
// and each log resistivity and log interface depth is tied to the same value of its neighbours,
// so that a sounding whose own points leave a layer equivalent borrows from the soundings beside
// it. Known values (a borehole's depth, a measured resistivity) are terms of the same objective.
//
//   keltra::WennerForward forward(spacings);
//   std::vector<keltra::LineSounding> line = {{&forward, observed, errors, 0.0, start}, ...};
//   keltra::LineFitResult fit = keltra::FitLine(line, {.lateral = 1.3});
//   fit.soundings[3].depths[0], fit.soundings[3].depthLogSd[0], ...
//
// The objective is
//   sum over soundings, readings  ((ln d - ln f) / e)^2
// + sum over neighbours, values   ((p_s - p_(s+1)) / ln c_pair)^2
// + sum over priors               ((p - ln prior) / ln factor)^2
// with p = ln rho_0 .. ln rho_(n-1), ln depth_0 .. ln depth_(n-2) of each sounding, and it is
// minimised by damped Gauss-Newton steps whose normal equations are block-tridiagonal (one block
// a sounding), so that a step costs a time linear in the soundings.
//
// Everything is double precision and counted from 0; lengths are in the unit of the forward
// responses (metres in keltra-survey). Bad input throws EngineError with the reason in words.

#include <cstddef>
#include <span>
#include <vector>

#include "keltra/array_response.h"
#include "keltra/earth.h"
#include "keltra/electrodes.h"
#include "keltra/engine_error.h"
#include "keltra/export.h"
#include "keltra/few_layer_fit.h"

namespace keltra {

/// One sounding's forward response as the line fit needs it.
class KELTRA_ENGINE_EXPORT SoundingForward {
 public:
  virtual ~SoundingForward() = default;
  virtual std::size_t readings() const = 0;
  /// ln of each reading's apparent resistivity for `model` into `logResponse` (readings()
  /// values) and, when `jacobian` is not empty, d ln f_i / d p_j row by reading, with p the
  /// model's ln resistivities then ln depths (2n - 1 columns).
  virtual void LogResponse(const Earth& model, std::span<double> logResponse,
                           std::span<double> jacobian) const = 0;
};

/// The exact Wenner response at fixed spacings (WennerResponseAtSpacings) as a SoundingForward.
/// Not for two threads at once: the response keeps its scratch.
class KELTRA_ENGINE_EXPORT WennerForward final : public SoundingForward {
 public:
  explicit WennerForward(std::span<const double> spacings);
  std::size_t readings() const override { return response_.size(); }
  void LogResponse(const Earth& model, std::span<double> logResponse,
                   std::span<double> jacobian) const override;

 private:
  WennerResponseAtSpacings response_;
  mutable std::vector<double> values_;
};

/// The exact response of any four-electrode array at readings fixed once
/// (ArrayResponseAtElectrodes) as a SoundingForward: Schlumberger segments, dipole-dipole and the
/// rest, each reading with its own electrodes. Not for two threads at once: it keeps its scratch.
class KELTRA_ENGINE_EXPORT ArrayForward final : public SoundingForward {
 public:
  explicit ArrayForward(std::span<const Electrodes> electrodes);
  std::size_t readings() const override { return response_.size(); }
  void LogResponse(const Earth& model, std::span<double> logResponse,
                   std::span<double> jacobian) const override;

 private:
  ArrayResponseAtElectrodes response_;
  mutable ArrayResponseAtElectrodes::Workspace workspace_;
  mutable std::vector<double> values_;
};

/// One sounding of the line.
struct LineSounding {
  const SoundingForward* forward = nullptr;  // not owned; outlives the fit
  std::vector<double> observed;              // apparent resistivities, ohm-m, one a reading
  /// Each reading's relative error as a fraction (0.03 = 3 %); empty: none given, and the
  /// line's own noise (LineFitResult::assumedError) stands in.
  std::vector<double> errors;
  double position = 0;  // along the line; the soundings come in order of it
  Earth start;          // its own fit, of the line's count of layers
  /// The interfaces' search: what the readings can see (for Wenner, kShallowestInterface times
  /// the smallest spacing to kDeepestInterface times the largest).
  double shallowest = 0, deepest = 0;
};

enum class PriorKind { kDepth, kResistivity };

/// A value known at one sounding: the depth of an interface or the resistivity of a layer
/// (`index` from the top, from 0), within a factor (1.05: about 5 %) or held.
struct LinePrior {
  std::size_t sounding = 0;
  PriorKind kind = PriorKind::kDepth;
  std::size_t index = 0;
  double value = 0;
  double factor = 0;  // above 1; ignored when fixed
  bool fixed = false;
};

/// The default tie between neighbours: about 30 % from one sounding to the next.
inline constexpr double kDefaultLateral = 1.3;
/// A step between neighbours larger than this many times the median step breaks the line.
inline constexpr double kLineBreakSteps = 3.0;
/// Ranges span this many linearised standard deviations each side (about 95 % were the problem
/// linear).
inline constexpr double kLineRangeDeviations = 2.0;
/// The least relative error assumed for readings that carry none.
inline constexpr double kLeastAssumedError = 0.01;

struct LineFitOptions {
  double lateral = kDefaultLateral;  // above 1
  std::vector<LinePrior> priors;
  int maxIterations = 100;
};

struct LineSoundingResult {
  Earth model;
  /// The depth of each interface, as fitted (a held one exactly as given).
  std::vector<double> depths;
  /// The linearised standard deviation of each value's logarithm in the joint problem (0 for a
  /// held value), and its range: value times exp(-/+ kLineRangeDeviations sd), within the
  /// search's limits (a side at a limit is marked).
  std::vector<double> resistivityLogSd, depthLogSd;
  std::vector<ValueRange> resistivityRanges, depthRanges;
  std::vector<bool> resistivityPrior, depthPrior;  // which values carried a prior
  double rmsPercent = 0;                           // 100 sqrt(mean(((obs - calc) / obs)^2))
  double chiSquared = 0;  // sum ((ln obs - ln calc) / e)^2 with its errors (or the assumed one)
  bool errorsGiven = false;
};

struct LineFitResult {
  std::vector<LineSoundingResult> soundings;  // in the order given
  /// The first sounding of each part the line was broken into (0 always among them).
  std::vector<std::size_t> partStarts;
  double medianStep = 0;
  double assumedError = 0;  // the relative error of readings without one
  double startObjective = 0, objective = 0;
  int iterations = 0;
};

/// The tie of the pair (ln c loosened with the square root of the step's ratio to the median
/// beyond it); 0 where the step breaks the line.
KELTRA_ENGINE_EXPORT double PairTie(double lateral, double step, double medianStep);

/// The objective above for `models` (one per sounding), with the line's parts and assumed error
/// as FitLine finds them. Exposed for checking; the fit itself works from the same terms.
KELTRA_ENGINE_EXPORT double LineObjective(std::span<const LineSounding> line,
                                          std::span<const Earth> models,
                                          const LineFitOptions& options);

/// Fits the line. Soundings must share one count of layers (at least 2), be in order of
/// position, and have each a forward response with as many readings as observed values. Starts
/// from each sounding's `start` (held values put at their prior) and never ends with an
/// objective above the start's.
KELTRA_ENGINE_EXPORT LineFitResult FitLine(std::span<const LineSounding> line,
                                           const LineFitOptions& options = {});

}  // namespace keltra
