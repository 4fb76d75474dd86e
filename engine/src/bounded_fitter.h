#pragma once

// Levenberg-Marquardt over the logarithms of a few-layer model's values, inside the box the
// search allows, some values held: the one fitter of the few-layer fit's starts, its count and
// its ranges. Internal to the engine.

#include <cstddef>
#include <span>
#include <vector>

#include "depth_model.h"
#include "keltra/array_response.h"
#include "keltra/few_layer_fit.h"

namespace keltra::detail {

/// A model as the fit sees it: p = (ln rho_0 .. ln rho_(n-1), ln depth_0 .. ln depth_(n-2)).
using Parameters = std::vector<double>;

DepthModel ModelOf(const Parameters& p, std::size_t n);

/// The Cholesky factor of a symmetric m x m matrix (row-major) in place, in its lower triangle;
/// false when it is not positive definite.
bool CholeskyFactor(double* a, std::size_t m);

/// Solves A x = b for symmetric positive definite A (size m, row-major) by Cholesky, in place
/// (b becomes x); false when A is not positive definite.
bool SolveSymmetric(std::vector<double>& a, std::vector<double>& b, std::size_t m);

// Levenberg-Marquardt's limits.
inline constexpr int kMaxIterations = 60;
inline constexpr int kTrialIterations = 6;  // steps each start gets before the best goes on

/// What is minimised. Without errors the residuals are 1 - calc / obs and the misfit is their
/// RMS in per cent; with errors (ln obs - ln calc) / error and the misfit is chi-squared, their
/// sum of squares. Every misfit a fitter takes or gives is in its own unit.
struct Observations {
  std::span<const double> observed;
  std::span<const double> errors;  // relative, as fractions; empty without errors
  bool weighted() const { return !errors.empty(); }
};

/// Fits models of one layer count to the readings, some values held fixed.
class BoundedFitter {
 public:
  BoundedFitter(const ArrayResponseAtElectrodes& response, Observations observations,
                double shallowest, double deepest, std::size_t layers, double fixedBottom);

  std::size_t layers() const { return n_; }
  std::size_t values() const { return columns_; }
  double lower(std::size_t k) const { return lower_[k]; }
  double upper(std::size_t k) const { return upper_[k]; }
  bool free(std::size_t k, std::size_t held) const {
    return k != held && !(fixedBottom_ > 0 && k == n_ - 1);
  }
  bool weighted() const { return observations_.weighted(); }

  /// Puts p inside the box with its interfaces in order, moving no value that is held.
  void Project(Parameters& p, std::size_t held) const;

  /// The values other than `held` that p holds against a limit of the search: a resistivity or
  /// an interface at the box's end, or an interface at its least distance from the one above.
  std::vector<bool> AtLimits(const Parameters& p, std::size_t held) const;

  /// The misfit of the model p.
  double Misfit(const Parameters& p) const;

  /// The model's response at each reading.
  std::vector<double> Calculated(const Parameters& p) const;

  /// Levenberg-Marquardt from p, value `held` (or none: values()) kept as it is, for at most
  /// `iterations` steps or until the misfit is at most `enough`. p becomes the best model
  /// found, which is never worse than the start; returns its misfit.
  double Fit(Parameters& p, std::size_t held, int iterations = kMaxIterations,
             double enough = 0) const;

  /// For each value of p, how far it may move (in its log) for the misfit to reach `threshold`
  /// with the others following, by the linear model at p: a first guess for the search.
  std::vector<double> LinearReach(const Parameters& p, double threshold) const;

 private:
  void Evaluate(const Parameters& p, bool derivatives) const;
  double NormalEquations(const std::vector<std::size_t>& freeValues, std::vector<double>& normal,
                         std::vector<double>& gradient) const;
  double MisfitOfCalculated() const;

  const ArrayResponseAtElectrodes& response_;
  Observations observations_;
  std::size_t n_, columns_;
  double fixedBottom_;
  std::vector<double> lower_, upper_;
  // The fitter's own scratch; a fitter serves one thread.
  mutable std::vector<double> calculated_, derivatives_, rho_, thickness_, depth_;
  mutable ArrayResponseAtElectrodes::Workspace workspace_;
};

}  // namespace keltra::detail
