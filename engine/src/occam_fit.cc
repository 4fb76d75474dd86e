#include "keltra/occam_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>

#include "bounded_fitter.h"
#include "keltra/array_response.h"
#include "keltra/engine_error.h"
#include "keltra/few_layer_fit.h"

namespace keltra {

namespace {

[[noreturn]] void Refuse(const std::string& what) {
  throw EngineError(EngineFailure::kInvalidInput, what);
}

// The sweep of the Lagrange multiplier at the first step: from 1e-5 to 1e5 times the data's
// weight against the roughness's, 2 a decade; at the later steps 2 decades either side of the
// last step's (the whole sweep again when its end is chosen); then the bracket narrowed in log
// mu 5 times.
constexpr double kLowestMu = 1e-5, kHighestMu = 1e5;
constexpr int kMuPerDecade = 2;
constexpr int kNearDecades = 2;
constexpr int kMuRefinements = 5;
// The fit has settled when the target is reached and the roughness falls by less than 1 %, or,
// short of the target, when the misfit falls by less than 1 %.
constexpr double kSettledRoughness = 0.01, kSettledMisfit = 0.01;

class Occam {
 public:
  Occam(std::span<const Reading> readings, const std::vector<double>& thicknesses)
      : readings_(readings), thicknesses_(thicknesses), weighted_(HaveErrors(readings)) {
    std::vector<Electrodes> electrodes;
    for (const Reading& r : readings) electrodes.push_back(r.electrodes);
    response_.emplace(electrodes);
    layers_ = thicknesses.size() + 1;
    calculated_.resize(readings.size());
  }

  bool weighted() const { return weighted_; }
  std::size_t layers() const { return layers_; }

  Earth EarthOf(const std::vector<double>& m) const {
    Earth earth{{}, thicknesses_};
    for (double v : m) earth.resistivities.push_back(std::exp(v));
    return earth;
  }

  // The sum of squared residuals of the model: (1 - calc / obs) without errors,
  // ln(obs / calc) / error with.
  double Misfit(const std::vector<double>& m) {
    response_->Response(EarthOf(m), calculated_, workspace_);
    return SumOfSquares();
  }

  // Residuals and their derivatives by m (the negated row-scaled Jacobian G, so that
  // r(m') ~ r - G (m' - m)) at m.
  double Linearise(const std::vector<double>& m, std::vector<double>& residuals,
                   std::vector<double>& g) {
    const std::size_t n = readings_.size();
    std::vector<double> derivatives(n * layers_);
    response_->ResponseAndDerivatives(EarthOf(m), calculated_, derivatives, false, workspace_);
    residuals.resize(n);
    g.resize(n * layers_);
    for (std::size_t j = 0; j < n; ++j) {
      const double obs = readings_[j].apparentResistivity, calc = calculated_[j];
      const double scale = weighted_ ? 1 / (calc * readings_[j].relativeError) : 1 / obs;
      residuals[j] = Residual(j);
      for (std::size_t k = 0; k < layers_; ++k)
        g[j * layers_ + k] = derivatives[j * layers_ + k] * scale;
    }
    return SumOfSquares();
  }

  const std::vector<double>& calculated() const { return calculated_; }

 private:
  double Residual(std::size_t j) const {
    const double obs = readings_[j].apparentResistivity;
    return weighted_ ? std::log(obs / calculated_[j]) / readings_[j].relativeError
                     : 1 - calculated_[j] / obs;
  }
  double SumOfSquares() const {
    double sum = 0;
    for (std::size_t j = 0; j < readings_.size(); ++j) {
      const double r = Residual(j);
      sum += r * r;
    }
    return std::isfinite(sum) ? sum : std::numeric_limits<double>::infinity();
  }

  std::span<const Reading> readings_;
  std::vector<double> thicknesses_;
  bool weighted_;
  std::size_t layers_ = 0;
  std::optional<ArrayResponseAtElectrodes> response_;
  ArrayResponseAtElectrodes::Workspace workspace_;
  std::vector<double> calculated_;
};

double Roughness(const std::vector<double>& m) {
  double sum = 0;
  for (std::size_t k = 0; k + 1 < m.size(); ++k) sum += (m[k + 1] - m[k]) * (m[k + 1] - m[k]);
  return sum;
}

// The model minimising |b - G m|^2 + mu m' R m, R the first differences' D'D.
std::vector<double> Solve(const std::vector<double>& normal, const std::vector<double>& right,
                          std::size_t k, double mu) {
  std::vector<double> a = normal, x = right;
  double trace = 0;
  for (std::size_t i = 0; i < k; ++i) trace += normal[i * k + i];
  for (std::size_t i = 0; i < k; ++i) {
    const double diagonal = (i == 0 || i + 1 == k) ? 1.0 : 2.0;
    a[i * k + i] += mu * diagonal + 1e-12 * trace / static_cast<double>(k);
    if (i + 1 < k) {
      a[i * k + i + 1] -= mu;
      a[(i + 1) * k + i] -= mu;
    }
  }
  if (!detail::SolveSymmetric(a, x, k)) return {};
  const double low = std::log(kMinResistivity), high = std::log(kMaxResistivity);
  for (double& v : x) v = std::clamp(v, low, high);
  return x;
}

}  // namespace

OccamResult FitOccam(std::span<const Reading> readings, const OccamOptions& options) {
  CheckReadings(readings);
  if (options.layers < kOccamMinLayers || options.layers > kOccamMaxLayers)
    Refuse("the occam fit's count of layers must be from " + std::to_string(kOccamMinLayers) +
           " to " + std::to_string(kOccamMaxLayers) + ", not " + std::to_string(options.layers));
  const bool weighted = HaveErrors(readings);
  if (!weighted && !(options.targetRmsPercent > 0 && options.targetRmsPercent < 100))
    Refuse("the occam fit's target misfit must be above 0 and below 100 %");
  if (readings.size() < 3)
    Refuse("the occam fit needs 3 readings at least; there are " + std::to_string(readings.size()));

  // The fixed layers: interfaces log-spaced from a tenth of the smallest half-spread to twice
  // the largest.
  double lowest = std::numeric_limits<double>::infinity(), highest = 0;
  for (const Reading& r : readings) {
    const double spread = HalfSpread(r.electrodes);
    lowest = std::min(lowest, spread);
    highest = std::max(highest, spread);
  }
  const double top = kShallowestInterface * lowest, bottom = kDeepestInterface * highest;
  const std::size_t k = static_cast<std::size_t>(options.layers);
  std::vector<double> depths(k - 1), thicknesses(k - 1);
  for (std::size_t j = 0; j + 1 < k; ++j)
    depths[j] = top * std::pow(bottom / top, static_cast<double>(j) / static_cast<double>(k - 2));
  for (std::size_t j = 0; j + 1 < k; ++j) thicknesses[j] = depths[j] - (j > 0 ? depths[j - 1] : 0);

  Occam occam(readings, thicknesses);
  const double n = static_cast<double>(readings.size());
  const double target =
      weighted ? n : n * (options.targetRmsPercent / 100) * (options.targetRmsPercent / 100);

  // From the uniform earth of the readings' mean log resistivity.
  double meanLog = 0;
  for (const Reading& r : readings) meanLog += std::log(r.apparentResistivity);
  std::vector<double> m(k, meanLog / n);
  double misfit = occam.Misfit(m);
  double mu = 0;
  int iterations = 0;
  std::vector<double> residuals, g, normal(k * k), right(k);
  for (; iterations < kOccamMaxIterations; ++iterations) {
    occam.Linearise(m, residuals, g);
    // The normal equations of b - G m', b = r + G m.
    std::fill(normal.begin(), normal.end(), 0.0);
    std::fill(right.begin(), right.end(), 0.0);
    const std::size_t rows = readings.size();
    for (std::size_t j = 0; j < rows; ++j) {
      const double* row = &g[j * k];
      double b = residuals[j];
      for (std::size_t a = 0; a < k; ++a) b += row[a] * m[a];
      for (std::size_t a = 0; a < k; ++a) {
        right[a] += row[a] * b;
        for (std::size_t c = 0; c <= a; ++c) normal[a * k + c] += row[a] * row[c];
      }
    }
    double trace = 0;
    for (std::size_t a = 0; a < k; ++a) {
      for (std::size_t c = 0; c < a; ++c) normal[c * k + a] = normal[a * k + c];
      trace += normal[a * k + a];
    }
    const double scale = trace / static_cast<double>(2 * k);  // the roughness's trace is 2k-2
    // The misfit of the model each mu gives.
    struct Trial {
      double logMu, misfit;
      std::vector<double> model;
    };
    auto trial = [&](double logMu) {
      Trial t{logMu, std::numeric_limits<double>::infinity(), {}};
      t.model = Solve(normal, right, k, scale * std::exp(logMu));
      if (!t.model.empty()) t.misfit = occam.Misfit(t.model);
      return t;
    };
    std::vector<Trial> sweep;
    auto sweepOver = [&](double lowLog, double highLog) {
      sweep.clear();
      const double step = std::numbers::ln10 / kMuPerDecade;
      for (double x = lowLog; x <= highLog + 1e-9; x += step) sweep.push_back(trial(x));
    };
    const double fullLow = std::log(kLowestMu), fullHigh = std::log(kHighestMu);
    if (mu > 0) {
      const double last = std::log(mu / scale);
      sweepOver(std::max(fullLow, last - kNearDecades * std::numbers::ln10),
                std::min(fullHigh, last + kNearDecades * std::numbers::ln10));
    } else {
      sweepOver(fullLow, fullHigh);
    }
    // The largest mu that reaches the target, the bracket to the next refined; or, with none,
    // the smallest misfit, refined between its neighbours.
    std::size_t reaching = sweep.size();
    for (std::size_t i = 0; i < sweep.size(); ++i)
      if (sweep[i].misfit <= target) reaching = i;
    const bool atEnd = reaching + 1 == sweep.size() || (reaching == sweep.size() && [&] {
                         std::size_t best = 0;
                         for (std::size_t i = 0; i < sweep.size(); ++i)
                           if (sweep[i].misfit < sweep[best].misfit) best = i;
                         return best == 0 || best + 1 == sweep.size();
                       }());
    if (mu > 0 && atEnd) {
      sweepOver(fullLow, fullHigh);
      reaching = sweep.size();
      for (std::size_t i = 0; i < sweep.size(); ++i)
        if (sweep[i].misfit <= target) reaching = i;
    }
    Trial chosen;
    if (reaching < sweep.size()) {
      chosen = sweep[reaching];
      if (reaching + 1 < sweep.size()) {
        double good = sweep[reaching].logMu, bad = sweep[reaching + 1].logMu;
        for (int r = 0; r < kMuRefinements; ++r) {
          Trial t = trial(0.5 * (good + bad));
          if (t.misfit <= target) {
            good = t.logMu;
            chosen = std::move(t);
          } else {
            bad = t.logMu;
          }
        }
      }
    } else {
      std::size_t best = 0;
      for (std::size_t i = 0; i < sweep.size(); ++i)
        if (sweep[i].misfit < sweep[best].misfit) best = i;
      chosen = sweep[best];
      double lo = sweep[best > 0 ? best - 1 : 0].logMu;
      double hi = sweep[std::min(best + 1, sweep.size() - 1)].logMu;
      for (int r = 0; r < kMuRefinements; ++r) {
        // Golden section on log mu.
        const double a = hi - 0.618 * (hi - lo), b = lo + 0.618 * (hi - lo);
        Trial ta = trial(a), tb = trial(b);
        if (ta.misfit < tb.misfit) {
          hi = b;
          if (ta.misfit < chosen.misfit) chosen = std::move(ta);
        } else {
          lo = a;
          if (tb.misfit < chosen.misfit) chosen = std::move(tb);
        }
      }
    }
    if (chosen.model.empty()) break;
    const bool wasReached = misfit <= target;
    if (!wasReached && chosen.misfit >= misfit) {
      // Short of the target and no better: the linearisation has done what it can.
      break;
    }
    const double roughnessBefore = Roughness(m);
    const double misfitBefore = misfit;
    m = std::move(chosen.model);
    misfit = chosen.misfit;
    mu = scale * std::exp(chosen.logMu);
    const bool reached = misfit <= target;
    if (reached && wasReached &&
        std::abs(roughnessBefore - Roughness(m)) <= kSettledRoughness * roughnessBefore + 1e-9) {
      ++iterations;
      break;
    }
    if (!reached && misfitBefore - misfit <= kSettledMisfit * misfitBefore) {
      ++iterations;
      break;
    }
  }

  OccamResult result;
  result.earth = occam.EarthOf(m);
  result.depths = depths;
  occam.Misfit(m);
  result.calculated = occam.calculated();
  double sum = 0;
  for (std::size_t j = 0; j < readings.size(); ++j) {
    const double obs = readings[j].apparentResistivity;
    const double r = (obs - result.calculated[j]) / obs;
    result.residualsPercent.push_back(100 * r);
    sum += r * r;
  }
  result.rmsPercent = 100 * std::sqrt(sum / n);
  if (weighted) {
    result.chiSquaredPerReading = misfit / n;
    result.targetChiSquaredPerReading = 1;
  } else {
    result.targetRmsPercent = options.targetRmsPercent;
  }
  result.targetReached = misfit <= target * (1 + 1e-9);
  result.roughness = Roughness(m);
  result.lagrangeMultiplier = mu;
  result.iterations = iterations;
  return result;
}

}  // namespace keltra
