/*
 * Fits a layered model to readings by damped Gauss-Newton steps on the logarithms of its values.
 * Fit solves for a step, projects the trial into the box, evaluates it and accepts it only when
 * the misfit falls. Evaluate leaves the response in calculated_ and, on request, its derivatives
 * in derivatives_; MisfitOfCalculated and NormalEquations read those buffers, so they must follow
 * the Evaluate of the model they concern. SolveSymmetric serves both the steps and the widths from
 * LinearReach.
 */
#include "bounded_fitter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "response_grid.h"

namespace keltra::detail {

namespace {

// Interfaces stay at least 2 % apart in depth, so that no layer vanishes.
const double kLogSeparation = std::log(1.02);

constexpr double kLargestLogStep = 1.5;  // a step changes no value by more than e^1.5

}  // namespace

DepthModel ModelOf(const Parameters& p, std::size_t n) {
  DepthModel model;
  for (std::size_t i = 0; i < n; ++i) model.resistivities.push_back(std::exp(p[i]));
  for (std::size_t i = n; i < p.size(); ++i) model.depths.push_back(std::exp(p[i]));
  return model;
}

// Reads and writes only the lower triangle, column by column: (4, 2; 2, 5) gives 2, 1 and sqrt(5 -
// 1) = 2. On failure the matrix is left partly overwritten.
bool CholeskyFactor(double* a, std::size_t m) {
  for (std::size_t j = 0; j < m; ++j) {
    double d = a[j * m + j];
    for (std::size_t k = 0; k < j; ++k) d -= a[j * m + k] * a[j * m + k];
    // Written as a negation so that a NaN pivot fails too.
    if (!(d > 0)) return false;
    d = std::sqrt(d);
    a[j * m + j] = d;
    for (std::size_t i = j + 1; i < m; ++i) {
      double v = a[i * m + j];
      for (std::size_t k = 0; k < j; ++k) v -= a[i * m + k] * a[j * m + k];
      a[i * m + j] = v / d;
    }
  }
  return true;
}

// Forward substitution with the factor, then back substitution with its transpose. The factor
// replaces a, so callers pass a copy when they need the matrix again; on failure b is unchanged.
bool SolveSymmetric(std::vector<double>& a, std::vector<double>& b, std::size_t m) {
  if (!CholeskyFactor(a.data(), m)) return false;
  for (std::size_t i = 0; i < m; ++i) {
    double v = b[i];
    for (std::size_t k = 0; k < i; ++k) v -= a[i * m + k] * b[k];
    b[i] = v / a[i * m + i];
  }
  for (std::size_t i = m; i-- > 0;) {
    double v = b[i];
    for (std::size_t k = i + 1; k < m; ++k) v -= a[k * m + i] * b[k];
    b[i] = v / a[i * m + i];
  }
  return true;
}

// The response is kept by reference and the observations as spans, so both must outlive the
// fitter. At least one layer is needed, as 2 * layers - 1 is unsigned.
BoundedFitter::BoundedFitter(const ArrayResponseAtElectrodes& response, Observations observations,
                             double shallowest, double deepest, std::size_t layers,
                             double fixedBottom)
    : response_(response),
      observations_(observations),
      n_(layers),
      columns_(2 * layers - 1),
      fixedBottom_(fixedBottom) {
  for (std::size_t i = 0; i < n_; ++i) {
    lower_.push_back(std::log(kMinResistivity));
    upper_.push_back(std::log(kMaxResistivity));
  }
  // Each interface has room for those above and below it, so that the box and the order can
  // always both be kept.
  for (std::size_t j = 0; j + 1 < n_; ++j) {
    // With four layers the three lower bounds are raised by 0, 1 and 2 separations and the upper
    // ones reduced by 2, 1 and 0.
    lower_.push_back(std::log(shallowest) + static_cast<double>(j) * kLogSeparation);
    upper_.push_back(std::log(deepest) - static_cast<double>(n_ - 2 - j) * kLogSeparation);
  }
  calculated_.resize(observations.observed.size());
  derivatives_.resize(observations.observed.size() * columns_);
}

void BoundedFitter::Project(Parameters& p, std::size_t held) const {
  // A fixed bottom does not count as free, so the clamp below leaves it alone even outside the
  // box.
  if (fixedBottom_ > 0) p[n_ - 1] = std::log(fixedBottom_);
  for (std::size_t k = 0; k < columns_; ++k)
    if (free(k, held)) p[k] = std::clamp(p[k], lower_[k], upper_[k]);
  // Going down, each interface is pushed below its neighbour: logs 2.00 and 2.01 become 2.00 and
  // 2.0198.
  for (std::size_t k = n_ + 1; k < columns_; ++k)
    if (free(k, held)) p[k] = std::max(p[k], p[k - 1] + kLogSeparation);
  // Going up matters when an interface is held: those above cannot push it, so they must retreat
  // from it instead.
  for (std::size_t k = columns_ - 1; k-- > n_;)
    if (free(k, held)) p[k] = std::min(p[k], p[k + 1] - kLogSeparation);
}

std::vector<bool> BoundedFitter::AtLimits(const Parameters& p, std::size_t held) const {
  constexpr double kNear = 1e-7;
  std::vector<bool> at(columns_, false);
  for (std::size_t k = 0; k < columns_; ++k) {
    if (!free(k, held)) continue;
    // The tolerance absorbs rounding left by Project. When two interfaces touch, both are marked
    // unless held.
    at[k] = p[k] <= lower_[k] + kNear || p[k] >= upper_[k] - kNear ||
            (k > n_ && p[k] - p[k - 1] <= kLogSeparation + kNear) ||
            (k >= n_ && k + 1 < columns_ && p[k + 1] - p[k] <= kLogSeparation + kNear);
  }
  return at;
}

void BoundedFitter::Evaluate(const Parameters& p, bool derivatives) const {
  // As a DepthModel of these values would be taken: the depths as they are, the
  // thicknesses between them.
  rho_.resize(n_);
  depth_.resize(n_ - 1);
  thickness_.assign(n_, 0.0);
  for (std::size_t i = 0; i < n_; ++i) rho_[i] = std::exp(p[i]);
  for (std::size_t i = 0; i + 1 < n_; ++i) depth_[i] = std::exp(p[n_ + i]);
  // Depths 2 and 5 give thicknesses 2, 3 and 0; the bottom layer has no lower interface and keeps
  // the zero.
  for (std::size_t i = 0; i + 1 < n_; ++i)
    thickness_[i] = depth_[i] - (i > 0 ? depth_[i - 1] : 0.0);
  // Without derivatives the kernel gets an empty span, so derivatives_ still belongs to an earlier
  // model while calculated_ is new.
  GridKernel::Evaluate(response_, {rho_, thickness_, depth_}, calculated_,
                       derivatives ? std::span<double>(derivatives_) : std::span<double>(), true,
                       workspace_);
}

double BoundedFitter::Misfit(const Parameters& p) const {
  Evaluate(p, false);
  return MisfitOfCalculated();
}

std::vector<double> BoundedFitter::Calculated(const Parameters& p) const {
  Evaluate(p, false);
  return calculated_;
}

double BoundedFitter::Fit(Parameters& p, std::size_t held, int iterations, double enough) const {
  Project(p, held);
  std::vector<std::size_t> freeValues;
  for (std::size_t k = 0; k < columns_; ++k)
    if (free(k, held)) freeValues.push_back(k);
  const std::size_t m = freeValues.size();
  Evaluate(p, true);
  double misfit = MisfitOfCalculated();
  if (m == 0) return misfit;
  std::vector<double> normal(m * m), gradient(m), system(m * m), step(m);
  double damping = 1e-3;
  for (int iteration = 0; iteration < iterations && misfit > enough; ++iteration) {
    const double largestDiagonal = NormalEquations(freeValues, normal, gradient);
    if (!(largestDiagonal > 0)) break;
    bool accepted = false;
    Parameters trial;
    double trialMisfit = misfit;
    // Each failed try multiplies the damping by 6, which shortens the step and turns it towards
    // steepest descent. From 1e-3 that allows 17 tries before giving up.
    while (damping < 1e10) {
      system = normal;
      // Damping scales with each diagonal element; the tiny absolute term keeps the pivot above
      // zero for a value that hardly affects the response.
      for (std::size_t a = 0; a < m; ++a)
        system[a * m + a] += damping * normal[a * m + a] + 1e-12 * largestDiagonal;
      for (std::size_t a = 0; a < m; ++a) step[a] = -gradient[a];
      if (SolveSymmetric(system, step, m)) {
        double longest = 0;
        for (double s : step) longest = std::max(longest, std::abs(s));
        // The whole step is scaled, which keeps its direction: a longest change of 3 halves every
        // component.
        const double shrink = longest > kLargestLogStep ? kLargestLogStep / longest : 1.0;
        trial = p;
        for (std::size_t a = 0; a < m; ++a) trial[freeValues[a]] += shrink * step[a];
        Project(trial, held);
        trialMisfit = Misfit(trial);
        // The comparison is made after projection, so an accepted model obeys the limits; an
        // infinite misfit can never pass.
        if (trialMisfit < misfit) {
          accepted = true;
          damping = std::max(damping * 0.3, 1e-9);
          break;
        }
      }
      damping *= 6;
    }
    // Here p and misfit still describe the last accepted model.
    if (!accepted) break;
    // Misfits are told to 3 decimals and compared with thresholds at least 0.5 points wide
    // (chi-squared: 3.84 wide).
    const bool converged = weighted() ? misfit - trialMisfit <= 1e-6 * misfit + 1e-4
                                      : misfit - trialMisfit <= 1e-6 * misfit + 1e-5;
    p = trial;
    misfit = trialMisfit;
    if (converged) break;
    // Trials were evaluated without derivatives, so the next normal equations need them afresh at
    // the new p.
    Evaluate(p, true);
  }
  return misfit;
}

// The diagonal of the inverse normal matrix shows how far a value moves per unit of misfit while
// the others readjust. Room 3.84 and diagonal 0.01 give a reach of 0.196, a factor of about 1.22.
// A fixed bottom keeps reach 0.
std::vector<double> BoundedFitter::LinearReach(const Parameters& p, double threshold) const {
  std::vector<std::size_t> freeValues;
  for (std::size_t k = 0; k < columns_; ++k)
    if (free(k, columns_)) freeValues.push_back(k);
  const std::size_t m = freeValues.size();
  Evaluate(p, true);
  const double misfit = MisfitOfCalculated();
  std::vector<double> normal(m * m), gradient(m), reach(columns_, 0.0);
  const double largestDiagonal = NormalEquations(freeValues, normal, gradient);
  const double points = static_cast<double>(observations_.observed.size());
  // The room in the sum of squared residuals.
  const double room =
      weighted() ? threshold - misfit : points * (threshold * threshold - misfit * misfit) / 1e4;
  for (std::size_t a = 0; a < m; ++a) {
    // Solving overwrites the matrix, so each value starts from a fresh copy.
    std::vector<double> system = normal, unit(m, 0.0);
    for (std::size_t b = 0; b < m; ++b) system[b * m + b] += 1e-12 * largestDiagonal;
    unit[a] = 1;
    if (SolveSymmetric(system, unit, m) && room > 0)
      reach[freeValues[a]] = std::sqrt(room * unit[a]);
    else
      reach[freeValues[a]] = std::numeric_limits<double>::infinity();
  }
  return reach;
}

// The Gauss-Newton normal equations of the free values at the last response: residuals
// r = 1 - calc / obs with derivatives -J / obs, or r = ln(obs / calc) / e with -J / (calc e).
// Returns the largest diagonal element.
double BoundedFitter::NormalEquations(const std::vector<std::size_t>& freeValues,
                                      std::vector<double>& normal,
                                      std::vector<double>& gradient) const {
  const std::span<const double> observed = observations_.observed;
  const std::size_t m = freeValues.size();
  std::fill(normal.begin(), normal.end(), 0.0);
  std::fill(gradient.begin(), gradient.end(), 0.0);
  std::vector<double> row(m);
  for (std::size_t j = 0; j < observed.size(); ++j) {
    // Rows of derivatives_ span all columns, held values included; freeValues picks out the wanted
    // ones.
    const double* derivatives = &derivatives_[j * columns_];
    double r;
    if (weighted()) {
      const double e = observations_.errors[j];
      r = std::log(observed[j] / calculated_[j]) / e;
      const double scale = 1 / (calculated_[j] * e);
      for (std::size_t a = 0; a < m; ++a) row[a] = -derivatives[freeValues[a]] * scale;
    } else {
      r = 1 - calculated_[j] / observed[j];
      for (std::size_t a = 0; a < m; ++a) row[a] = -derivatives[freeValues[a]] / observed[j];
    }
    for (std::size_t a = 0; a < m; ++a) {
      // This sums to half the gradient of the squared residuals, which is why Fit negates it for
      // the step.
      gradient[a] += row[a] * r;
      for (std::size_t b = 0; b <= a; ++b) normal[a * m + b] += row[a] * row[b];
    }
  }
  double largestDiagonal = 0;
  for (std::size_t a = 0; a < m; ++a) {
    // Only the lower triangle was summed; it is mirrored here.
    for (std::size_t b = 0; b < a; ++b) normal[b * m + a] = normal[a * m + b];
    largestDiagonal = std::max(largestDiagonal, normal[a * m + a]);
  }
  return largestDiagonal;
}

double BoundedFitter::MisfitOfCalculated() const {
  const std::span<const double> observed = observations_.observed;
  double sum = 0;
  if (weighted()) {
    for (std::size_t j = 0; j < observed.size(); ++j) {
      const double r = std::log(observed[j] / calculated_[j]) / observations_.errors[j];
      sum += r * r;
    }
    // NaN becomes infinity as well, so a failed response ranks as the worst misfit.
    return std::isfinite(sum) ? sum : std::numeric_limits<double>::infinity();
  }
  for (std::size_t j = 0; j < observed.size(); ++j) {
    const double r = 1 - calculated_[j] / observed[j];
    sum += r * r;
  }
  // Residuals 0.03 and 0.04 give 3.54 per cent.
  const double rms = 100 * std::sqrt(sum / static_cast<double>(observed.size()));
  return std::isfinite(rms) ? rms : std::numeric_limits<double>::infinity();
}

}  // namespace keltra::detail
