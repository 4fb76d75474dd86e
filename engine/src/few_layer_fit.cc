#include "keltra/few_layer_fit.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>
#include <string>

#include "checks.h"
#include "keltra/engine_error.h"
#include "keltra/exact_response.h"

namespace keltra {

namespace {

// The grid of the kernel's samples: 20 a decade. The filter's band ends well inside the grid's
// Nyquist limit (27.3), where the layered kernel's spectrum has fallen far, so the response
// is within about 1e-6 of the 32-a-decade filter's for contrasts up to 1e6.
constexpr int kSamplesPerDecade = 20;
const double kStep = std::numbers::ln10 / kSamplesPerDecade;
constexpr double kWindowCentre = 19.0;
constexpr double kWindowWidth = 2.0;
// The trapezoidal rule over omega repeats the weights every 2 pi / 0.1 = 63 log units, far
// beyond their reach of about 10.
constexpr double kOmegaStep = 0.1;
constexpr double kReach = 12.0;
// The weight function is tabulated this many times finer than the grid and interpolated
// (cubic Hermite), so that a spacing anywhere between grid points gets its weights cheaply.
constexpr int kFinePerStep = 64;
// Weights below this part of the largest are left out; measured against the 32-a-decade
// filter, the response is then within 3e-8 for contrasts up to 1e4, 3e-6 up to 1e6.
constexpr double kNegligibleWeight = 1e-12;

// tanh(x) is 1 to the last bit from here on: a layer this thick (in lambda h) hides what lies
// beneath it, and the first layer alone is seen.
constexpr double kOpaque = 19.0;

// The Wenner filter's weight as a function of the log-domain shift x: the response is
// rho_0 + sum over grid points g of W(ln lambda_g + ln a) (T(lambda_g) - rho_0).
struct WeightFunction {
  double first = 0;  // x of element 0
  double h = 0;      // table step
  std::vector<double> w, dw;

  double operator()(double x) const {
    const double u = (x - first) / h;
    if (!(u >= 0) || u >= static_cast<double>(w.size() - 1)) return 0;
    const auto m = static_cast<std::size_t>(u);
    const double t = u - static_cast<double>(m), t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * w[m] + (t3 - 2 * t2 + t) * h * dw[m] +
           (-2 * t3 + 3 * t2) * w[m + 1] + (t3 - t2) * h * dw[m + 1];
  }
  double low() const { return first; }
  double high() const { return first + h * static_cast<double>(w.size() - 1); }
};

WeightFunction BuildWeightFunction() {
  WeightFunction f;
  f.h = kStep / kFinePerStep;
  const int half = static_cast<int>(std::ceil(kReach / f.h));
  const std::size_t count = static_cast<std::size_t>(2 * half + 1);
  f.first = -half * f.h;
  std::vector<double> w(count), dw(count);
  const double scale = kStep / std::numbers::pi;
  for (int j = 0; j * kOmegaStep < kWindowCentre + 6 * kWindowWidth; ++j) {
    const double omega = j * kOmegaStep;
    const double window = 0.5 * std::erfc((omega - kWindowCentre) / kWindowWidth);
    const std::complex<double> g =
        ((j == 0 ? 0.5 : 1.0) * kOmegaStep * window * scale) * keltra::WennerKernelMellin(omega);
    // e^(-i omega x), turned one table step at a time and renewed every kFinePerStep.
    const std::complex<double> turn = std::polar(1.0, -omega * f.h);
    std::complex<double> phase;
    for (std::size_t i = 0; i < count; ++i) {
      if (i % kFinePerStep == 0)
        phase = std::polar(1.0, -omega * (f.first + static_cast<double>(i) * f.h));
      const std::complex<double> term = g * phase;
      w[i] += term.real();
      dw[i] += omega * term.imag();  // Re(-i omega term)
      phase *= turn;
    }
  }
  double largest = 0;
  for (double v : w) largest = std::max(largest, std::abs(v));
  std::size_t lo = 0, hi = count - 1;
  while (lo < hi && std::abs(w[lo]) < kNegligibleWeight * largest) ++lo;
  while (hi > lo && std::abs(w[hi]) < kNegligibleWeight * largest) --hi;
  f.first += static_cast<double>(lo) * f.h;
  f.w.assign(w.begin() + static_cast<long>(lo), w.begin() + static_cast<long>(hi) + 1);
  f.dw.assign(dw.begin() + static_cast<long>(lo), dw.begin() + static_cast<long>(hi) + 1);
  return f;
}

const WeightFunction& Weights() {
  static const WeightFunction weights = BuildWeightFunction();
  return weights;
}

// Four partial sums, so that the compiler may keep them in vector registers without reordering
// any one of them.
double Dot(const double* w, const double* f, std::size_t length) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  std::size_t k = 0;
  for (; k + 4 <= length; k += 4) {
    s0 += w[k] * f[k];
    s1 += w[k + 1] * f[k + 1];
    s2 += w[k + 2] * f[k + 2];
    s3 += w[k + 3] * f[k + 3];
  }
  for (; k < length; ++k) s0 += w[k] * f[k];
  return (s0 + s1) + (s2 + s3);
}

}  // namespace

// What the last sampling of the kernel left for the dot products: excess[g] and, row by value,
// dT/d ln value by grid point. One per thread, so that threads may share the response.
struct WennerResponseAtSpacings::Scratch {
  std::size_t seen = 0;  // grid points below the first layer's opacity
  std::vector<double> excess, kernelDerivatives, transforms, tanhs, sech2s, byThickness, thickness,
      depth;
};

struct FewLayerFitAccess {
  static void Response(const WennerResponseAtSpacings& r, const Earth& earth,
                       std::span<double> response) {
    r.Compute(earth, response, {}, false);
  }
  static void ResponseAndDerivatives(const WennerResponseAtSpacings& r, const Earth& earth,
                                     std::span<double> response, std::span<double> derivatives) {
    r.Compute(earth, response, derivatives, true);
  }
};

WennerResponseAtSpacings::WennerResponseAtSpacings(std::span<const double> spacings)
    : spacingCount_(spacings.size()) {
  const WeightFunction& weights = Weights();
  std::vector<int> lowest(spacings.size()), highest(spacings.size());
  int gridLow = std::numeric_limits<int>::max(), gridHigh = std::numeric_limits<int>::min();
  for (std::size_t i = 0; i < spacings.size(); ++i) {
    if (!(spacings[i] > 0) || !std::isfinite(spacings[i]))
      ThrowNotPositive("spacings", i, spacings[i]);
    const double lnA = std::log(spacings[i]);
    lowest[i] = static_cast<int>(std::ceil((weights.low() - lnA) / kStep));
    highest[i] = static_cast<int>(std::floor((weights.high() - lnA) / kStep));
    gridLow = std::min(gridLow, lowest[i]);
    gridHigh = std::max(gridHigh, highest[i]);
  }
  if (spacings.empty()) return;
  for (int g = gridLow; g <= gridHigh; ++g) lambdas_.push_back(std::exp(g * kStep));
  for (std::size_t i = 0; i < spacings.size(); ++i) {
    const double lnA = std::log(spacings[i]);
    firstSample_.push_back(lowest[i] - gridLow);
    sampleCount_.push_back(highest[i] - lowest[i] + 1);
    std::vector<double> w;
    for (int g = lowest[i]; g <= highest[i]; ++g) w.push_back(weights(g * kStep + lnA));
    weights_.push_back(std::move(w));
  }
}

void WennerResponseAtSpacings::SampleKernel(const Earth& earth, bool derivatives,
                                            Scratch& scratch) const {
  const std::size_t n = earth.resistivities.size();
  const std::size_t columns = 2 * n - 1;
  const std::vector<double>& rho = earth.resistivities;
  std::vector<double>& excess = scratch.excess;
  std::vector<double>& kernelDerivatives = scratch.kernelDerivatives;
  std::vector<double>& transforms = scratch.transforms;
  std::vector<double>& tanhs = scratch.tanhs;
  std::vector<double>& sech2s = scratch.sech2s;
  excess.resize(lambdas_.size());
  transforms.resize(n);
  tanhs.resize(n);
  sech2s.resize(n);
  const std::size_t samples = lambdas_.size();
  if (derivatives) kernelDerivatives.assign(samples * columns, 0.0);
  std::vector<double>& thickness = scratch.thickness;
  std::vector<double>& depth = scratch.depth;
  thickness.assign(n, 0.0);
  depth.assign(n, 0.0);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    thickness[i] = earth.thicknesses[i];
    depth[i] = thickness[i] + (i > 0 ? depth[i - 1] : 0.0);
  }
  std::vector<double>& byThickness = scratch.byThickness;  // d T / d thickness_i
  byThickness.resize(n);
  std::size_t& seen = scratch.seen;
  seen = lambdas_.size();
  for (std::size_t g = 0; g < lambdas_.size(); ++g) {
    const double lambda = lambdas_[g];
    if (n == 1 || lambda * thickness[0] >= kOpaque) {
      // The first layer alone is seen here and at every larger lambda.
      std::fill(excess.begin() + static_cast<long>(g), excess.end(), 0.0);
      seen = g;
      return;
    }
    std::size_t start = n - 1;  // the deepest layer seen, taken as a half-space
    for (std::size_t i = 1; i + 1 < n; ++i) {
      if (lambda * thickness[i] >= kOpaque) {
        start = i;
        break;
      }
    }
    double t = rho[start];
    transforms[start] = t;
    for (std::size_t i = start; i-- > 0;) {
      // tanh and sech^2 from one exponential, which is cheaper than tanh and keeps sech^2
      // exact where tanh rounds to 1.
      const double e = std::exp(-2 * lambda * thickness[i]);
      const double inverse = 1 / (1 + e);
      const double th = (1 - e) * inverse;
      tanhs[i] = th;
      sech2s[i] = 4 * e * inverse * inverse;
      t = rho[i] * (t + rho[i] * th) / (rho[i] + t * th);
      transforms[i] = t;
    }
    excess[g] = t - rho[0];
    if (!derivatives) continue;
    // The chain from the surface down: chain = d T_0 / d T_i. Stored by value, then by sample.
    double* const column = &kernelDerivatives[g];
    auto row = [column, samples](std::size_t c) -> double& { return column[c * samples]; };
    double chain = 1;
    for (std::size_t i = 0; i < start; ++i) {
      const double th = tanhs[i], below = transforms[i + 1], r = rho[i];
      const double d = r + below * th;
      const double d2 = d * d;
      const double sech2 = sech2s[i];
      row(i) = chain * th * (below * below + r * r + 2 * r * below * th) / d2 * r;
      byThickness[i] = chain * r * (r * r - below * below) / d2 * lambda * sech2;
      chain *= r * r * sech2 / d2;
    }
    row(start) = chain * rho[start];
    for (std::size_t i = start; i + 1 < n; ++i) byThickness[i] = 0;
    row(0) -= rho[0];  // of T - rho_0
    // thickness_i = depth_i - depth_(i-1): d / d depth_i = d / d thickness_i - d / d
    // thickness_(i+1).
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const double next = i + 2 < n ? byThickness[i + 1] : 0.0;
      row(n + i) = (byThickness[i] - next) * depth[i];
    }
  }
}

std::size_t WennerResponseAtSpacings::Seen(std::size_t spacing, const Scratch& scratch) const {
  const std::size_t first = static_cast<std::size_t>(firstSample_[spacing]);
  return scratch.seen <= first ? 0 : std::min(weights_[spacing].size(), scratch.seen - first);
}

void WennerResponseAtSpacings::Response(const Earth& earth, std::span<double> response) const {
  CheckEarth(earth);
  CheckSameLength("spacings", spacingCount_, "response", response.size());
  Compute(earth, response, {}, false);
}

void WennerResponseAtSpacings::ResponseAndDerivatives(const Earth& earth,
                                                      std::span<double> response,
                                                      std::span<double> derivatives) const {
  CheckEarth(earth);
  CheckSameLength("spacings", spacingCount_, "response", response.size());
  CheckSameLength("spacings times the 2n - 1 values", spacingCount_ * (2 * earth.layers() - 1),
                  "derivatives", derivatives.size());
  Compute(earth, response, derivatives, true);
}

void WennerResponseAtSpacings::Compute(const Earth& earth, std::span<double> response,
                                       std::span<double> derivatives, bool withDerivatives) const {
  thread_local Scratch scratch;
  SampleKernel(earth, withDerivatives, scratch);
  const double rho0 = earth.resistivities[0];
  const std::size_t columns = 2 * earth.resistivities.size() - 1;
  for (std::size_t i = 0; i < spacingCount_; ++i) {
    const std::size_t first = static_cast<std::size_t>(firstSample_[i]);
    const std::vector<double>& w = weights_[i];
    const std::size_t length = Seen(i, scratch);
    response[i] = rho0 + Dot(w.data(), &scratch.excess[first], length);
    if (!withDerivatives) continue;
    double* out = &derivatives[i * columns];
    for (std::size_t c = 0; c < columns; ++c)
      out[c] = Dot(w.data(), &scratch.kernelDerivatives[c * lambdas_.size() + first], length);
    out[0] += rho0;
  }
}

double EquivalenceThreshold(double best) { return best + std::max(0.5, 0.3 * best); }

namespace {

// The log resistivities of the halves of a layer split in two, either side of the layer's.
constexpr double kSplitContrast = 0.3;

// Interfaces stay at least 2 % apart in depth, so that no layer vanishes.
const double kLogSeparation = std::log(1.02);

// Levenberg-Marquardt's limits.
constexpr int kMaxIterations = 60;
constexpr double kLargestLogStep = 1.5;  // a step changes no value by more than e^1.5
constexpr int kTrialIterations = 6;      // steps each start gets before the best is taken on

// The first trial of a profile lies where the linear model puts the side's end, but from 1 % to a
// factor e from the best value; the trials then double.
constexpr double kFirstProfileStep = 0.01;
constexpr double kLargestFirstStep = 1.0;
// A range's end is found within 5 % of that side's extent (so of the range), or within 0.2 %.
constexpr double kEndTolerance = 0.1;
constexpr double kSmallestEndTolerance = 0.002;

// A model as the fit sees it: p = (ln rho_0 .. ln rho_(n-1), ln depth_0 .. ln depth_(n-2)).
using Parameters = std::vector<double>;

Earth ModelOf(const Parameters& p, std::size_t n) {
  Earth model;
  for (std::size_t i = 0; i < n; ++i) model.resistivities.push_back(std::exp(p[i]));
  double above = 0;
  for (std::size_t i = n; i < p.size(); ++i) {
    const double depth = std::exp(p[i]);
    model.thicknesses.push_back(depth - above);
    above = depth;
  }
  return model;
}

// Solves A x = b for symmetric positive definite A (size m, row-major) by Cholesky; false when
// A is not positive definite.
bool SolveSymmetric(std::vector<double>& a, std::vector<double>& b, std::size_t m) {
  for (std::size_t j = 0; j < m; ++j) {
    double d = a[j * m + j];
    for (std::size_t k = 0; k < j; ++k) d -= a[j * m + k] * a[j * m + k];
    if (!(d > 0)) return false;
    d = std::sqrt(d);
    a[j * m + j] = d;
    for (std::size_t i = j + 1; i < m; ++i) {
      double v = a[i * m + j];
      for (std::size_t k = 0; k < j; ++k) v -= a[i * m + k] * a[j * m + k];
      a[i * m + j] = v / d;
    }
  }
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

// Fits models of one layer count to the points, some values held fixed.
class Fitter {
 public:
  Fitter(const WennerResponseAtSpacings& response, std::span<const double> observed,
         double shallowest, double deepest, std::size_t layers, double fixedBottom)
      : response_(response),
        observed_(observed),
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
      lower_.push_back(std::log(shallowest) + static_cast<double>(j) * kLogSeparation);
      upper_.push_back(std::log(deepest) - static_cast<double>(n_ - 2 - j) * kLogSeparation);
    }
    calculated_.resize(observed.size());
    derivatives_.resize(observed.size() * columns_);
  }

  std::size_t layers() const { return n_; }
  double lower(std::size_t k) const { return lower_[k]; }
  double upper(std::size_t k) const { return upper_[k]; }
  bool free(std::size_t k, std::size_t held) const {
    return k != held && !(fixedBottom_ > 0 && k == n_ - 1);
  }

  /// Puts p inside the box with its interfaces in order, moving no value that is held.
  void Project(Parameters& p, std::size_t held) const {
    if (fixedBottom_ > 0) p[n_ - 1] = std::log(fixedBottom_);
    for (std::size_t k = 0; k < columns_; ++k)
      if (free(k, held)) p[k] = std::clamp(p[k], lower_[k], upper_[k]);
    for (std::size_t k = n_ + 1; k < columns_; ++k)
      if (free(k, held)) p[k] = std::max(p[k], p[k - 1] + kLogSeparation);
    for (std::size_t k = columns_ - 1; k-- > n_;)
      if (free(k, held)) p[k] = std::min(p[k], p[k + 1] - kLogSeparation);
  }

  /// The values other than `held` that p holds against a limit of the search: a resistivity or
  /// an interface at the box's end, or an interface at its least distance from the one above.
  std::vector<bool> AtLimits(const Parameters& p, std::size_t held) const {
    constexpr double kNear = 1e-7;
    std::vector<bool> at(columns_, false);
    for (std::size_t k = 0; k < columns_; ++k) {
      if (!free(k, held)) continue;
      at[k] = p[k] <= lower_[k] + kNear || p[k] >= upper_[k] - kNear ||
              (k > n_ && p[k] - p[k - 1] <= kLogSeparation + kNear) ||
              (k >= n_ && k + 1 < columns_ && p[k + 1] - p[k] <= kLogSeparation + kNear);
    }
    return at;
  }

  /// The RMS misfit in per cent of the model p.
  double Misfit(const Parameters& p) const {
    FewLayerFitAccess::Response(response_, ModelOf(p, n_), calculated_);
    return MisfitOfCalculated();
  }

  /// Levenberg-Marquardt from p, value `held` (or none: columns_) kept as it is, for at most
  /// `iterations` steps or until the misfit is at most `enough`. p becomes the best model
  /// found, which is never worse than the start; returns its misfit.
  double Fit(Parameters& p, std::size_t held, int iterations = kMaxIterations,
             double enough = 0) const {
    Project(p, held);
    std::vector<std::size_t> freeValues;
    for (std::size_t k = 0; k < columns_; ++k)
      if (free(k, held)) freeValues.push_back(k);
    const std::size_t m = freeValues.size();
    FewLayerFitAccess::ResponseAndDerivatives(response_, ModelOf(p, n_), calculated_, derivatives_);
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
      while (damping < 1e10) {
        system = normal;
        for (std::size_t a = 0; a < m; ++a)
          system[a * m + a] += damping * normal[a * m + a] + 1e-12 * largestDiagonal;
        for (std::size_t a = 0; a < m; ++a) step[a] = -gradient[a];
        if (SolveSymmetric(system, step, m)) {
          double longest = 0;
          for (double s : step) longest = std::max(longest, std::abs(s));
          const double shrink = longest > kLargestLogStep ? kLargestLogStep / longest : 1.0;
          trial = p;
          for (std::size_t a = 0; a < m; ++a) trial[freeValues[a]] += shrink * step[a];
          Project(trial, held);
          trialMisfit = Misfit(trial);
          if (trialMisfit < misfit) {
            accepted = true;
            damping = std::max(damping * 0.3, 1e-9);
            break;
          }
        }
        damping *= 6;
      }
      if (!accepted) break;
      // Misfits are told to 3 decimals and compared with thresholds at least 0.5 points wide.
      const bool converged = misfit - trialMisfit <= 1e-6 * misfit + 1e-5;
      p = trial;
      misfit = trialMisfit;
      if (converged) break;
      FewLayerFitAccess::ResponseAndDerivatives(response_, ModelOf(p, n_), calculated_,
                                                derivatives_);
    }
    return misfit;
  }

  /// For each value of p, how far it may move (in its log) for the misfit to reach `threshold`
  /// with the others following, by the linear model at p: a first guess for the search.
  std::vector<double> LinearReach(const Parameters& p, double threshold) const {
    std::vector<std::size_t> freeValues;
    for (std::size_t k = 0; k < columns_; ++k)
      if (free(k, columns_)) freeValues.push_back(k);
    const std::size_t m = freeValues.size();
    FewLayerFitAccess::ResponseAndDerivatives(response_, ModelOf(p, n_), calculated_, derivatives_);
    const double misfit = MisfitOfCalculated();
    std::vector<double> normal(m * m), gradient(m), reach(columns_, 0.0);
    const double largestDiagonal = NormalEquations(freeValues, normal, gradient);
    const double points = static_cast<double>(observed_.size());
    const double room = points * (threshold * threshold - misfit * misfit) / 1e4;
    for (std::size_t a = 0; a < m; ++a) {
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

 private:
  // The Gauss-Newton normal equations of the free values at the last response: residuals
  // r = 1 - calc / obs, their derivatives -J / obs. Returns the largest diagonal element.
  double NormalEquations(const std::vector<std::size_t>& freeValues, std::vector<double>& normal,
                         std::vector<double>& gradient) const {
    const std::size_t m = freeValues.size();
    std::fill(normal.begin(), normal.end(), 0.0);
    std::fill(gradient.begin(), gradient.end(), 0.0);
    for (std::size_t j = 0; j < observed_.size(); ++j) {
      const double r = 1 - calculated_[j] / observed_[j];
      const double* row = &derivatives_[j * columns_];
      for (std::size_t a = 0; a < m; ++a) {
        const double ja = -row[freeValues[a]] / observed_[j];
        gradient[a] += ja * r;
        for (std::size_t b = 0; b <= a; ++b)
          normal[a * m + b] += ja * (-row[freeValues[b]] / observed_[j]);
      }
    }
    double largestDiagonal = 0;
    for (std::size_t a = 0; a < m; ++a) {
      for (std::size_t b = 0; b < a; ++b) normal[b * m + a] = normal[a * m + b];
      largestDiagonal = std::max(largestDiagonal, normal[a * m + a]);
    }
    return largestDiagonal;
  }

  double MisfitOfCalculated() const {
    double sum = 0;
    for (std::size_t j = 0; j < observed_.size(); ++j) {
      const double r = 1 - calculated_[j] / observed_[j];
      sum += r * r;
    }
    const double rms = 100 * std::sqrt(sum / static_cast<double>(observed_.size()));
    return std::isfinite(rms) ? rms : std::numeric_limits<double>::infinity();
  }

  const WennerResponseAtSpacings& response_;
  std::span<const double> observed_;
  std::size_t n_, columns_;
  double fixedBottom_;
  std::vector<double> lower_, upper_;
  mutable std::vector<double> calculated_, derivatives_;
};

// The smooth model's layers as spans of log depth with their log resistivities; the first
// and the last get the thickness of their neighbours in log depth.
struct LogLayer {
  double top, bottom, logRho;
  double width() const { return bottom - top; }
};

std::vector<LogLayer> LogLayers(const Earth& smooth) {
  std::vector<LogLayer> layers;
  const std::size_t k = smooth.resistivities.size();
  std::vector<double> bounds;
  for (double d : smooth.depths()) bounds.push_back(std::log(d));
  if (bounds.empty()) bounds.push_back(0);
  const double firstStep = bounds.size() > 1 ? bounds[1] - bounds[0] : std::log(2.0);
  const double lastStep =
      bounds.size() > 1 ? bounds[bounds.size() - 1] - bounds[bounds.size() - 2] : firstStep;
  bounds.insert(bounds.begin(), bounds.front() - firstStep);
  bounds.push_back(bounds.back() + lastStep);
  for (std::size_t i = 0; i < k; ++i)
    layers.push_back({bounds[i], bounds[i + 1], std::log(smooth.resistivities[i])});
  return layers;
}

// A start of n layers from segments of the smooth model's log layers: each segment's mean log
// resistivity (by log thickness) and its bottom as the interface.
Parameters StartOf(const std::vector<LogLayer>& segments, std::size_t n) {
  Parameters p(2 * n - 1);
  for (std::size_t i = 0; i < n; ++i) p[i] = segments[i].logRho;
  for (std::size_t i = 0; i + 1 < n; ++i) p[n + i] = segments[i].bottom;
  return p;
}

LogLayer Merged(const LogLayer& a, const LogLayer& b) {
  const double wa = std::max(a.width(), 1e-9), wb = std::max(b.width(), 1e-9);
  return {a.top, b.bottom, (wa * a.logRho + wb * b.logRho) / (wa + wb)};
}

// Merges neighbours until n are left: always the pair that costs least, by Ward's criterion (the
// growth of the spread of log resistivity, weighted by log thickness) or by the plain difference.
std::vector<LogLayer> MergeDown(std::vector<LogLayer> layers, std::size_t n, bool weighted) {
  while (layers.size() > n) {
    std::size_t best = 0;
    double bestCost = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < layers.size(); ++i) {
      const double diff = layers[i].logRho - layers[i + 1].logRho;
      const double wa = layers[i].width(), wb = layers[i + 1].width();
      const double cost = weighted ? wa * wb / (wa + wb) * diff * diff : std::abs(diff);
      if (cost < bestCost) bestCost = cost, best = i;
    }
    layers[best] = Merged(layers[best], layers[best + 1]);
    layers.erase(layers.begin() + static_cast<long>(best) + 1);
  }
  return layers;
}

// n segments of equal log thickness over the smooth model, each with its mean log resistivity.
std::vector<LogLayer> EqualSegments(const std::vector<LogLayer>& layers, std::size_t n) {
  const double top = layers.front().top, bottom = layers.back().bottom;
  std::vector<LogLayer> segments;
  for (std::size_t s = 0; s < n; ++s) {
    const double a = top + (bottom - top) * static_cast<double>(s) / static_cast<double>(n);
    const double b = top + (bottom - top) * static_cast<double>(s + 1) / static_cast<double>(n);
    double sum = 0, weight = 0;
    for (const LogLayer& l : layers) {
      const double overlap = std::min(b, l.bottom) - std::max(a, l.top);
      if (overlap > 0) sum += overlap * l.logRho, weight += overlap;
    }
    segments.push_back({a, b, weight > 0 ? sum / weight : layers.back().logRho});
  }
  return segments;
}

struct CountFit {
  Parameters best;
  double misfit = std::numeric_limits<double>::infinity();
};

// The best model of n layers over the starts made from the smooth model and from the best
// model of one layer fewer (each of its layers split in two).
CountFit FitCount(const Fitter& fitter, const Earth& smooth, const CountFit* fewer) {
  const std::size_t n = fitter.layers();
  const std::size_t none = 2 * n - 1;
  const std::vector<LogLayer> layers = LogLayers(smooth);
  std::vector<Parameters> starts;
  if (layers.size() >= n) {
    starts.push_back(StartOf(MergeDown(layers, n, true), n));
    starts.push_back(StartOf(MergeDown(layers, n, false), n));
  }
  starts.push_back(StartOf(EqualSegments(layers, n), n));
  if (fewer != nullptr) {
    // A layer of the fewer's split at its middle in log depth, the halves a little apart in
    // resistivity so that the fit can tell them apart.
    const std::size_t m = n - 1;
    const Parameters& q = fewer->best;
    for (std::size_t split = 0; split < m; ++split) {
      std::vector<LogLayer> segments;
      for (std::size_t i = 0; i < m; ++i) {
        const double top = i == 0 ? q[m] - std::log(4.0) : q[m + i - 1];
        const double bottom = i + 1 < m ? q[m + i] : q[m + m - 2] + std::log(4.0);
        if (i != split) {
          segments.push_back({top, bottom, q[i]});
          continue;
        }
        const double middle = 0.5 * (top + bottom);
        segments.push_back({top, middle, q[i] - kSplitContrast});
        segments.push_back({middle, bottom, q[i] + kSplitContrast});
      }
      starts.push_back(StartOf(segments, n));
    }
  }
  // Every start a few steps, then the best of them to the end.
  CountFit result;
  for (Parameters& start : starts) {
    const double misfit = fitter.Fit(start, none, kTrialIterations);
    if (misfit < result.misfit) result.misfit = misfit, result.best = start;
  }
  result.misfit = fitter.Fit(result.best, none);
  return result;
}

// The range of each value over the models within `threshold`, by profiling: the value held at
// trial levels, the others fitted again. `best` is replaced when a trial finds a better model
// (the caller then starts again).
class Profiler {
 public:
  Profiler(const Fitter& fitter, CountFit& best, double threshold)
      : fitter_(fitter),
        best_(best),
        threshold_(threshold),
        reach_(fitter.LinearReach(best.best, threshold)) {}

  bool improved() const { return improved_; }
  void AdoptImprovement() {
    best_.best = pending_;
    best_.misfit = pendingMisfit_;
    improved_ = false;
  }

  ValueRange Range(std::size_t k) {
    ValueRange range;
    if (!fitter_.free(k, fitter_.layers() * 2 - 1)) {
      range.low = range.high = std::exp(best_.best[k]);
      return range;
    }
    const Side low = Search(k, -1), high = Search(k, +1);
    range.low = std::exp(low.value);
    range.high = std::exp(high.value);
    range.lowAtLimit = low.atLimit;
    range.highAtLimit = high.atLimit;
    return range;
  }

 private:
  struct Side {
    double value;
    bool atLimit;
  };
  struct Trial {
    double value, excess;  // the held value; the misfit less the threshold
    Parameters model;
  };

  // Fits the others with value k held at `value`, from `p` (a guess at the answer).
  Trial Probe(std::size_t k, double value, Parameters p) {
    p[k] = value;
    // A model within the threshold is all a trial needs to find.
    const double misfit = fitter_.Fit(p, k, kMaxIterations, threshold_);
    if (misfit < best_.misfit * (1 - 1e-4) - 1e-9 && (!improved_ || misfit < pendingMisfit_)) {
      pending_ = p;
      pendingMisfit_ = misfit;
      improved_ = true;
    }
    return {value, misfit - threshold_, std::move(p)};
  }

  // The model between two trials at `value`, by their values' proportion.
  static Parameters Between(const Trial& a, const Trial& b, double value) {
    const double t = (value - a.value) / (b.value - a.value);
    Parameters p = a.model;
    for (std::size_t i = 0; i < p.size(); ++i) p[i] += t * (b.model[i] - a.model[i]);
    return p;
  }

  Side Search(std::size_t k, int direction) {
    const double start = best_.best[k];
    const double limit = direction > 0 ? fitter_.upper(k) : fitter_.lower(k);
    if (direction * (limit - start) <= 0) return {limit, true};
    Trial good{start, best_.misfit - threshold_, best_.best};
    std::optional<Trial> before;  // the good trial before `good`
    std::optional<Trial> bad;
    // Out from the best value, from the linear guess at the side's reach, doubling.
    double step = std::clamp(reach_[k], kFirstProfileStep, kLargestFirstStep);
    while (!bad) {
      double value = start + direction * step;
      if (direction * (value - limit) >= 0) value = limit;
      // The others follow the line through the last two good trials.
      Trial trial = Probe(k, value, before ? Between(*before, good, value) : good.model);
      if (trial.excess > 0) {
        bad = std::move(trial);
      } else {
        before = std::move(good);
        good = std::move(trial);
        if (value == limit) return {limit, true};
        step *= 2;
      }
    }
    // Regula falsi (Illinois) between the last good and the first bad trial.
    int lastSide = 0;
    double goodExcess = good.excess, badExcess = bad->excess;
    while (std::abs(bad->value - good.value) >
           std::max(kEndTolerance * std::abs(good.value - start), kSmallestEndTolerance)) {
      const double width = bad->value - good.value;
      double value = bad->value - badExcess * width / (badExcess - goodExcess);
      // Kept from the ends, so that each trial narrows the bracket by a tenth at least.
      const double nearGood = good.value + 0.1 * width, nearBad = bad->value - 0.1 * width;
      value = std::clamp(value, std::min(nearGood, nearBad), std::max(nearGood, nearBad));
      Trial trial = Probe(k, value, Between(good, *bad, value));
      if (trial.excess <= 0) {
        good = std::move(trial);
        goodExcess = good.excess;
        if (lastSide < 0) badExcess *= 0.5;
        lastSide = -1;
      } else {
        bad = std::move(trial);
        badExcess = bad->excess;
        if (lastSide > 0) goodExcess *= 0.5;
        lastSide = 1;
      }
    }
    // An end where the best model just beyond it holds another value against a limit of the
    // search that the best model overall does not (the equivalence goes on, but a layer would
    // have to become thinner than the search lets it, or a resistivity leave its range) is
    // that limit's end. The trial beyond was fitted to the end, unlike those within, which stop
    // once inside the threshold.
    const std::vector<bool> atBest = fitter_.AtLimits(best_.best, k);
    const std::vector<bool> after = fitter_.AtLimits(bad->model, k);
    bool limited = false;
    for (std::size_t j = 0; j < after.size(); ++j) limited = limited || (after[j] && !atBest[j]);
    return {0.5 * (good.value + bad->value), limited};
  }

  const Fitter& fitter_;
  CountFit& best_;
  double threshold_;
  std::vector<double> reach_;
  bool improved_ = false;
  Parameters pending_;
  double pendingMisfit_ = 0;
};

void CheckPoints(std::span<const double> spacings, std::span<const double> apparent) {
  CheckSameLength("spacings", spacings.size(), "apparentResistivities", apparent.size());
  CheckPositive("spacings", spacings);
  CheckPositive("apparentResistivities", apparent);
}

}  // namespace

FewLayerResult FitFewLayers(std::span<const double> spacings, std::span<const double> apparent,
                            const Earth& smooth, const FewLayerOptions& options) {
  CheckPoints(spacings, apparent);
  CheckEarth(smooth, "smooth");
  if (options.layers != 0 && (options.layers < kMinFewLayers || options.layers > kMaxFewLayers))
    throw EngineError(EngineFailure::kInvalidInput,
                      "options.layers = " + std::to_string(options.layers) +
                          ": the count of layers must be from 2 to 8");
  const bool bottomFixed = options.bottomResistivity > 0;
  if (bottomFixed &&
      (options.bottomResistivity < kMinResistivity || options.bottomResistivity > kMaxResistivity))
    throw EngineError(EngineFailure::kInvalidInput,
                      "options.bottomResistivity = " + BadNumber(options.bottomResistivity) +
                          ": the bottom resistivity must be from 0.001 to 1000000 ohm-m");

  // Values fitted must be fewer than the points, or any count would fit them all.
  const std::size_t points = spacings.size();
  auto fitted = [&](std::size_t n) { return 2 * n - 1 - (bottomFixed ? 1 : 0); };
  const std::size_t first = options.layers ? static_cast<std::size_t>(options.layers) : 2;
  if (fitted(first) >= points)
    throw EngineError(EngineFailure::kInvalidInput,
                      std::to_string(first) + " layers need more than " +
                          std::to_string(fitted(first)) + " points; the sounding has " +
                          std::to_string(points));
  std::size_t last = first;
  if (options.layers == 0)
    while (last < static_cast<std::size_t>(kMaxFewLayers) && fitted(last + 1) < points) ++last;

  const WennerResponseAtSpacings response(spacings);
  const auto [lowest, highest] = std::minmax_element(spacings.begin(), spacings.end());
  const double shallowest = kShallowestInterface * *lowest;
  const double deepest = kDeepestInterface * *highest;
  auto makeFitter = [&](std::size_t n) {
    return Fitter(response, apparent, shallowest, deepest, n, options.bottomResistivity);
  };

  FewLayerResult result;
  result.rmsPercentByCount.assign(kMaxFewLayers + 1, 0.0);
  // The best fit of each count, each from the one before.
  std::vector<CountFit> fits;  // fits[i]: first + i layers
  auto fitOf = [&](std::size_t n) -> const CountFit& {
    while (fits.size() <= n - first) {
      const std::size_t next = first + fits.size();
      fits.push_back(FitCount(makeFitter(next), smooth, fits.empty() ? nullptr : &fits.back()));
      result.rmsPercentByCount[next] = fits.back().misfit;
    }
    return fits[n - first];
  };
  // A count is enough when one layer more fits no better than the equivalence allows; two more
  // are looked at as well, since the middle count of an earth can fit no better than the one
  // below it (four layers with a peak and a trough: three can follow only one of them).
  std::size_t count = first;
  while (count < last) {
    double ahead = fitOf(count + 1).misfit;
    if (count + 2 <= last) ahead = std::min(ahead, fitOf(count + 2).misfit);
    if (fitOf(count).misfit <= EquivalenceThreshold(ahead)) break;
    ++count;
  }
  CountFit chosen = fitOf(count);
  if (!std::isfinite(chosen.misfit))
    throw EngineError(EngineFailure::kNoPossibleModel,
                      "no model of " + std::to_string(count) +
                          " layers has a finite exact response at these points");

  const Fitter fitter = makeFitter(count);
  const std::size_t n = count;
  std::vector<ValueRange> ranges(2 * n - 1);
  // A profile that finds a better model starts the ranges again from it, twice at most.
  for (int round = 0; round < 3; ++round) {
    Profiler profiler(fitter, chosen, EquivalenceThreshold(chosen.misfit));
    for (std::size_t k = 0; k < 2 * n - 1; ++k) ranges[k] = profiler.Range(k);
    if (!profiler.improved() || round == 2) break;
    profiler.AdoptImprovement();
  }
  result.model = ModelOf(chosen.best, n);
  if (bottomFixed) {
    // As given, not as its logarithm's exponential.
    result.model.resistivities.back() = options.bottomResistivity;
    ranges[n - 1] = {options.bottomResistivity, options.bottomResistivity, false, false};
  }
  result.rmsPercent = chosen.misfit;
  result.thresholdPercent = EquivalenceThreshold(chosen.misfit);
  result.rmsPercentByCount[n] = chosen.misfit;
  const std::vector<double> depths = result.model.depths();
  for (std::size_t i = 0; i < n; ++i) {
    FittedLayer layer;
    layer.resistivity = result.model.resistivities[i];
    layer.resistivityRange = ranges[i];
    if (i + 1 < n) {
      layer.bottom = depths[i];
      layer.bottomRange = ranges[n + i];
    }
    result.layers.push_back(layer);
  }
  return result;
}

}  // namespace keltra
