/*
 * Fits the layered models of all soundings of a line together, by damped least squares on the
 * logarithms of resistivities and interface depths. The input is checked and laid out as ties,
 * weights, bounds and priors; each trial vector is then turned back into earths whose forward
 * responses give the misfit. Ties couple neighbouring soundings only, so the normal equations are
 * block-tridiagonal and are eliminated along the line. Held values are taken out of those
 * equations and restored by projection after a step. The same elimination, without the damping,
 * gives the variances behind the reported ranges.
 */
#include "keltra/line_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "bounded_fitter.h"

namespace keltra {

WennerForward::WennerForward(std::span<const double> spacings) : response_(spacings) {}

// Computes the plain response first, then converts each value and its row of derivatives to
// logarithms in place. The jacobian holds one reading a row, with 2n - 1 columns for n layers; an
// empty span asks for the response alone. The fit reads the columns as derivatives by ln
// resistivity from the top, then by ln interface depth, so any forward response must keep that
// order.
void WennerForward::LogResponse(const Earth& model, std::span<double> logResponse,
                                std::span<double> jacobian) const {
  const std::size_t readings = response_.size();
  values_.resize(readings);
  if (jacobian.empty()) {
    response_.Response(model, values_);
  } else {
    response_.ResponseAndDerivatives(model, values_, jacobian);
  }
  const std::size_t columns = 2 * model.resistivities.size() - 1;
  for (std::size_t i = 0; i < readings; ++i) {
    // A value of zero or less has no logarithm. The NaN makes the sounding's sum non-finite, which
    // the fit turns into an infinite misfit, so such a trial is not accepted.
    logResponse[i] = values_[i] > 0 ? std::log(values_[i]) : std::nan("");
    if (jacobian.empty()) continue;
    // d ln v = dv / v: a derivative of 5 at a value of 50 becomes 0.1.
    for (std::size_t j = 0; j < columns; ++j) jacobian[i * columns + j] /= values_[i];
  }
}

ArrayForward::ArrayForward(std::span<const Electrodes> electrodes) : response_(electrodes) {}

// Follows the same steps and the same jacobian layout as the Wenner version, for readings
// described by their electrodes.
void ArrayForward::LogResponse(const Earth& model, std::span<double> logResponse,
                               std::span<double> jacobian) const {
  const std::size_t readings = response_.size();
  values_.resize(readings);
  if (jacobian.empty()) {
    response_.Response(model, values_, workspace_);
  } else {
    response_.ResponseAndDerivatives(model, values_, jacobian, true, workspace_);
  }
  const std::size_t columns = 2 * model.resistivities.size() - 1;
  for (std::size_t i = 0; i < readings; ++i) {
    logResponse[i] = values_[i] > 0 ? std::log(values_[i]) : std::nan("");
    if (jacobian.empty()) continue;
    for (std::size_t j = 0; j < columns; ++j) jacobian[i * columns + j] /= values_[i];
  }
}

// Gives ln of the factor by which neighbours may differ, looser for wider gaps. With a lateral
// factor of 2 and a median step of 10, a step of 10 or less gives ln 2 = 0.69, and a step of 40,
// if still within the break limit, gives 0.69 * sqrt(4) = 1.39. A median of 0, as for a single
// sounding, leaves the tie unscaled.
double PairTie(double lateral, double step, double medianStep) {
  const double base = std::log(lateral);
  if (!(medianStep > 0)) return base;
  // Zero marks a broken pair and is tested for exactly elsewhere; a real tie is above 0 because
  // the lateral factor must exceed 1.
  if (step > kLineBreakSteps * medianStep) return 0;
  return step > medianStep ? base * std::sqrt(step / medianStep) : base;
}

namespace {

// Interfaces stay at least 2 % apart in depth, as in the few-layer fit.
const double kLogSeparation = std::log(1.02);

// Levenberg-Marquardt's damping, relative to the normal matrix's diagonal.
constexpr double kFirstDamping = 1e-2;
// Floor for the division by 3 after each successful step, so that a later failure can bring the
// damping back up in few trials.
constexpr double kLeastDamping = 1e-7;
// Past this the search for a better step gives up. Growing by 5 from 1e-2, the damping allows 15
// trials, the last at about 6e7.
constexpr double kMostDamping = 1e8;
// No value moves more than a factor of e in one step, far beyond where the linearisation
// holds.
constexpr double kLargestLogStep = 1.0;
// A step that lowers the objective by less than this part of it ends the fit.
constexpr double kConvergence = 1e-7;

[[noreturn]] void Refuse(const std::string& why) {
  throw EngineError(EngineFailure::kInvalidInput, why);
}

// Indices count from 0 in the code and from 1 in messages.
std::string Ordinal(std::size_t index) { return std::to_string(index + 1); }

// The line laid out for the fit: its count, its ties, each reading's weight, the box and the
// values held or drawn towards a prior.
struct Problem {
  // Each sounding has m = 2n - 1 values: n ln resistivities, then n - 1 ln depths. Value k of
  // sounding s is element s * m + k of every per-value vector: with 3 layers, the second interface
  // of the third sounding is 2 * 5 + 3 + 1 = 14.
  std::size_t soundings = 0, n = 0, m = 0;  // layers, values a sounding
  std::vector<double> ties;                 // per pair s, s+1: ln c of the pair, 0 broken
  // The first sounding of each part, counted from 0: five soundings with one break after the third
  // give 0 and 3.
  std::vector<std::size_t> partStarts;
  double medianStep = 0, assumedError = 0;
  std::vector<std::vector<double>> weights;  // per sounding, per reading: 1 / e
  std::vector<double> lower, upper;          // per value, sounding-major
  std::vector<bool> held;
  std::vector<double> priorCentre, priorWeight;  // weight 1 / (ln factor)^2, 0 for none
  std::vector<double> heldValue;                 // a held value as given, not as exp(ln)
};

// Takes a copy because it sorts. An empty list gives 0, which PairTie and AssumedError both rely
// on.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t h = values.size() / 2;
  return values.size() % 2 ? values[h] : 0.5 * (values[h - 1] + values[h]);
}

// Stores depths rather than thicknesses, so that ties, bounds and priors act on the interfaces
// themselves. ModelOf is its inverse and must keep the same order.
std::vector<double> ParametersOf(const Earth& model) {
  std::vector<double> p;
  for (double r : model.resistivities) p.push_back(std::log(r));
  for (double d : model.depths()) p.push_back(std::log(d));
  return p;
}

// The interfaces of p are in order (Project keeps them 2 % apart); a step that broke it is
// given no earth and so no finite objective.
Earth ModelOf(const double* p, std::size_t n) {
  // Thicknesses are differences of successive depths: interfaces at 2 and 5 give layers 2 and 3
  // thick, and the bottom layer has none.
  Earth model;
  double above = 0;
  for (std::size_t i = 0; i < n; ++i) model.resistivities.push_back(std::exp(p[i]));
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double depth = std::exp(p[n + i]);
    model.thicknesses.push_back(depth - above);
    above = depth;
  }
  return model;
}

// Runs before anything is laid out, since the later steps index by the counts and take logarithms
// without testing again. Comparisons are written as !(a > b) so that a NaN is refused too.
void CheckLine(std::span<const LineSounding> line, const LineFitOptions& options) {
  if (line.empty()) Refuse("a line needs at least one sounding");
  if (!(options.lateral > 1) || !std::isfinite(options.lateral))
    Refuse("the lateral factor must be above 1");
  const std::size_t n = line.front().start.resistivities.size();
  if (n < 2) Refuse("a line's soundings need at least two layers");
  for (std::size_t s = 0; s < line.size(); ++s) {
    const LineSounding& sounding = line[s];
    const std::string which = "sounding " + Ordinal(s) + " of the line";
    if (sounding.forward == nullptr) Refuse(which + " has no forward response");
    if (sounding.forward->readings() != sounding.observed.size() || sounding.observed.empty())
      Refuse(which + " has not one reading a computed value");
    // Errors are all or nothing for a sounding: an empty list means that the assumed error is used
    // for every reading.
    if (!sounding.errors.empty() && sounding.errors.size() != sounding.observed.size())
      Refuse(which + " has not one error a reading");
    for (double v : sounding.observed)
      if (!(v > 0) || !std::isfinite(v)) Refuse(which + " has a reading that is not positive");
    for (double e : sounding.errors)
      if (!(e > 0) || !std::isfinite(e)) Refuse(which + " has an error that is not positive");
    if (sounding.start.resistivities.size() != n || sounding.start.thicknesses.size() + 1 != n)
      Refuse(which + " does not start with the line's " + std::to_string(n) + " layers");
    for (double r : sounding.start.resistivities)
      if (!(r > 0) || !std::isfinite(r)) Refuse(which + " starts with a resistivity not above 0");
    for (double h : sounding.start.thicknesses)
      if (!(h > 0) || !std::isfinite(h)) Refuse(which + " starts with a layer not thicker than 0");
    if (!std::isfinite(sounding.position)) Refuse(which + " has no position");
    // Equal positions are accepted; only a step backwards is refused, so the steps between
    // soundings are never negative.
    if (s > 0 && sounding.position < line[s - 1].position)
      Refuse("the soundings must come in order of position");
  }
  for (const LinePrior& prior : options.priors) {
    if (prior.sounding >= line.size()) Refuse("a prior names a sounding beyond the line");
    const std::size_t count = prior.kind == PriorKind::kDepth ? n - 1 : n;
    if (prior.index >= count)
      Refuse("a prior names " +
             std::string(prior.kind == PriorKind::kDepth ? "interface " : "layer ") +
             Ordinal(prior.index) + " of " + std::to_string(n) + " layers");
    // The lower limit itself is refused and the upper one accepted. A depth only has to be above 0
    // and finite, because the search box is widened to reach it.
    const double low = prior.kind == PriorKind::kDepth ? 0 : kMinResistivity;
    const double high =
        prior.kind == PriorKind::kDepth ? std::numeric_limits<double>::max() : kMaxResistivity;
    if (!(prior.value > low) || !(prior.value <= high) || !std::isfinite(prior.value))
      Refuse("a prior's value is out of reach");
    if (!prior.fixed && (!(prior.factor > 1) || !std::isfinite(prior.factor)))
      Refuse("a prior's factor must be above 1");
  }
}

// The relative error of readings without one: the soundings' own fits' log misfit, made up for
// the values they fitted, the median along the line; never below kLeastAssumedError.
double AssumedError(std::span<const LineSounding> line, std::size_t m) {
  // Only soundings without errors contribute. If there are none, or none has a finite response,
  // the median is 0 and the least assumed error is returned.
  std::vector<double> misfits;
  std::vector<double> logResponse;
  for (const LineSounding& sounding : line) {
    if (!sounding.errors.empty()) continue;
    const std::size_t readings = sounding.observed.size();
    logResponse.resize(readings);
    sounding.forward->LogResponse(sounding.start, logResponse, {});
    double sum = 0;
    for (std::size_t i = 0; i < readings; ++i) {
      const double r = std::log(sounding.observed[i]) - logResponse[i];
      sum += r * r;
    }
    // One start model without a usable response must not spoil the median, so it is left out here.
    if (!std::isfinite(sum)) continue;
    // Dividing by readings less fitted values makes up for the fit's freedom: 10 readings, 5
    // values and a sum of 0.05 give sqrt(0.05 / 5) = 0.1. With no readings to spare the divisor is
    // 1.
    const double freedom = readings > m ? static_cast<double>(readings - m) : 1.0;
    misfits.push_back(std::sqrt(sum / freedom));
  }
  return std::max(kLeastAssumedError, Median(misfits));
}

// Turns checked input into the vectors the evaluator works from. The median step has to come
// before the ties, and the priors before the bounds, which are widened to take them in.
Problem Lay(std::span<const LineSounding> line, const LineFitOptions& options) {
  Problem problem;
  problem.soundings = line.size();
  problem.n = line.front().start.resistivities.size();
  problem.m = 2 * problem.n - 1;
  const std::size_t n = problem.n, m = problem.m;
  std::vector<double> steps;
  for (std::size_t s = 0; s + 1 < line.size(); ++s)
    steps.push_back(line[s + 1].position - line[s].position);
  problem.medianStep = Median(steps);
  problem.partStarts.push_back(0);
  for (std::size_t s = 0; s < steps.size(); ++s) {
    problem.ties.push_back(PairTie(options.lateral, steps[s], problem.medianStep));
    if (problem.ties.back() == 0) problem.partStarts.push_back(s + 1);
  }
  problem.assumedError = AssumedError(line, m);
  for (const LineSounding& sounding : line) {
    // Every reading starts with the assumed error; given errors then overwrite it, and an empty
    // list changes nothing.
    std::vector<double> w(sounding.observed.size(), 1 / problem.assumedError);
    for (std::size_t i = 0; i < sounding.errors.size(); ++i) w[i] = 1 / sounding.errors[i];
    problem.weights.push_back(std::move(w));
  }
  const std::size_t total = m * line.size();
  problem.lower.resize(total);
  problem.upper.resize(total);
  problem.held.assign(total, false);
  problem.priorCentre.assign(total, 0);
  problem.priorWeight.assign(total, 0);
  problem.heldValue.assign(total, 0);
  for (const LinePrior& prior : options.priors) {
    const std::size_t k =
        prior.sounding * m + (prior.kind == PriorKind::kDepth ? n + prior.index : prior.index);
    problem.priorCentre[k] = std::log(prior.value);
    if (prior.fixed) {
      problem.held[k] = true;
      problem.heldValue[k] = prior.value;
    } else {
      const double width = std::log(prior.factor);
      problem.priorWeight[k] += 1 / (width * width);
    }
  }
  for (std::size_t s = 0; s < line.size(); ++s) {
    const LineSounding& sounding = line[s];
    double shallowest = sounding.shallowest, deepest = sounding.deepest;
    // Without a usable depth range, the box runs from a hundredth of the start's first interface
    // to a hundred times its last: interfaces at 2 and 30 give 0.02 to 3000.
    if (!(shallowest > 0) || !(deepest > shallowest)) {
      const std::vector<double> depths = sounding.start.depths();
      shallowest = depths.front() / 100;
      deepest = depths.back() * 100;
    }
    // A prior's depth beyond what the readings see widens the search to it.
    for (std::size_t j = 0; j + 1 < n; ++j) {
      // The powers of 1.02 leave room for the other interfaces. After the staggering below,
      // interface j's lower bound lies at least one separation above the prior's depth and its
      // upper bound at least two beneath it.
      const std::size_t k = s * m + n + j;
      if (problem.held[k] || problem.priorWeight[k] > 0) {
        const double d = std::exp(problem.priorCentre[k]);
        shallowest = std::min(shallowest, d / std::pow(1.02, static_cast<double>(j) + 1));
        deepest = std::max(deepest, d * std::pow(1.02, static_cast<double>(n - j)));
      }
    }
    for (std::size_t i = 0; i < n; ++i) {
      problem.lower[s * m + i] = std::log(kMinResistivity);
      problem.upper[s * m + i] = std::log(kMaxResistivity);
    }
    for (std::size_t j = 0; j + 1 < n; ++j) {
      // Bounds are staggered by one separation an interface. With three interfaces the lower
      // bounds rise by 0, 1 and 2 separations and the upper ones are drawn in by 2, 1 and 0, so
      // that Project can space the interfaces without pushing one out of the box.
      problem.lower[s * m + n + j] = std::log(shallowest) + static_cast<double>(j) * kLogSeparation;
      problem.upper[s * m + n + j] =
          std::log(deepest) - static_cast<double>(n - 2 - j) * kLogSeparation;
    }
    // Held depths must leave room for each other.
    double above = -std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j + 1 < n; ++j) {
      const std::size_t k = s * m + n + j;
      if (!problem.held[k]) continue;
      // The factor 0.999 lets through depths given exactly 2 % apart that rounding puts slightly
      // closer. Only held interfaces are compared, each with the held one before it.
      if (problem.priorCentre[k] < above + kLogSeparation * 0.999)
        Refuse("the priors of sounding " + Ordinal(s) + " of the line put interface " + Ordinal(j) +
               " above the interface before it");
      above = problem.priorCentre[k];
    }
  }
  return problem;
}

// Puts one sounding's values inside the box and the interfaces in order, held values kept.
void Project(const Problem& problem, std::size_t s, double* p) {
  // p points at this sounding's own m values, while the problem's vectors cover the line and need
  // the offset base.
  const std::size_t n = problem.n, m = problem.m, base = s * m;
  for (std::size_t k = 0; k < m; ++k) {
    if (problem.held[base + k]) {
      p[k] = problem.priorCentre[base + k];
      continue;
    }
    p[k] = std::clamp(p[k], problem.lower[base + k], problem.upper[base + k]);
  }
  // Going down, a free interface too close to the one above is pushed deeper: ln depths 1.00 and
  // 0.99 become 1.00 and 1.0198.
  for (std::size_t j = 1; j + 1 < n; ++j)
    if (!problem.held[base + n + j]) p[n + j] = std::max(p[n + j], p[n + j - 1] + kLogSeparation);
  // Going back up, a free interface too close to the one beneath is pulled shallower. This is
  // needed where a held interface did not move in the pass above: a free one at 1.00 over one held
  // at 1.00 goes to 0.9802.
  for (std::size_t j = n - 1; j-- > 1;)
    if (!problem.held[base + n + j - 1])
      p[n + j - 1] = std::min(p[n + j - 1], p[n + j] - kLogSeparation);
}

// The fit's state at one point: the terms of the objective and, when asked, the normal
// equations' blocks and the gradient (of half the objective).
class Evaluator {
 public:
  // Keeps a view of the line and a reference to the problem, so both must outlive the evaluator.
  Evaluator(std::span<const LineSounding> line, const Problem& problem)
      : line_(line), problem_(problem) {}

  // Sums the weighted squared log misfits, the ties and the priors without derivatives, which
  // makes it the cheap call for testing a trial step.
  double Objective(const std::vector<double>& x) {
    double sum = 0;
    for (std::size_t s = 0; s < problem_.soundings; ++s) sum += DataTerm(s, x, false);
    return sum + ModelTerms(x, false);
  }

  // Fills diagonal_ (m x m per sounding), coupling_ (per pair, per value) and gradient_.
  double Linearise(const std::vector<double>& x) {
    const std::size_t m = problem_.m;
    // The terms add into these vectors, so they are cleared on every call. The results last only
    // until the next one.
    diagonal_.assign(problem_.soundings * m * m, 0);
    coupling_.assign(problem_.soundings * m, 0);
    gradient_.assign(problem_.soundings * m, 0);
    double sum = 0;
    for (std::size_t s = 0; s < problem_.soundings; ++s) sum += DataTerm(s, x, true);
    return sum + ModelTerms(x, true);
  }

  // The data misfit of sounding s at x: its RMS percent and chi-squared.
  void Misfits(std::size_t s, const std::vector<double>& x, double& rmsPercent, double& chi) {
    // The two measures differ: the RMS is relative to the observed value and ignores the weights,
    // while chi-squared is a sum of weighted log differences, not divided by the count. A reading
    // of 100 computed as 90 with an error of 0.05 adds 0.1 squared to the first and (0.1054 /
    // 0.05) squared = 4.44 to the second.
    const LineSounding& sounding = line_[s];
    const std::size_t readings = sounding.observed.size();
    logResponse_.resize(readings);
    sounding.forward->LogResponse(ModelOf(&x[s * problem_.m], problem_.n), logResponse_, {});
    double relative = 0;
    chi = 0;
    for (std::size_t i = 0; i < readings; ++i) {
      const double r = std::log(sounding.observed[i]) - logResponse_[i];
      chi += r * r * problem_.weights[s][i] * problem_.weights[s][i];
      const double calc = std::exp(logResponse_[i]);
      const double e = (sounding.observed[i] - calc) / sounding.observed[i];
      relative += e * e;
    }
    rmsPercent = 100 * std::sqrt(relative / static_cast<double>(readings));
  }

  std::vector<double> diagonal_, coupling_, gradient_;

 private:
  double DataTerm(std::size_t s, const std::vector<double>& x, bool linearise) {
    const LineSounding& sounding = line_[s];
    const std::size_t readings = sounding.observed.size(), m = problem_.m;
    logResponse_.resize(readings);
    // An empty jacobian tells the forward response to leave out the derivatives.
    jacobian_.resize(linearise ? readings * m : 0);
    sounding.forward->LogResponse(ModelOf(&x[s * m], problem_.n), logResponse_, jacobian_);
    double sum = 0;
    for (std::size_t i = 0; i < readings; ++i) {
      const double w = problem_.weights[s][i];
      const double r = w * (std::log(sounding.observed[i]) - logResponse_[i]);
      sum += r * r;
      if (!linearise) continue;
      const double* row = &jacobian_[i * m];
      double* block = &diagonal_[s * m * m];
      for (std::size_t a = 0; a < m; ++a) {
        // The residual falls as the computed value rises, hence the minus sign. Only the lower
        // triangle of J^T W J is added up here; it is mirrored once all readings are in.
        gradient_[s * m + a] -= w * row[a] * r;
        for (std::size_t b = 0; b <= a; ++b) block[a * m + b] += w * w * row[a] * row[b];
      }
    }
    if (linearise) {
      double* block = &diagonal_[s * m * m];
      for (std::size_t a = 0; a < m; ++a)
        for (std::size_t b = 0; b < a; ++b) block[b * m + a] = block[a * m + b];
    }
    // A NaN compares false with everything; infinity makes the rejection of such a trial explicit
    // and also reaches the caller's test for a finite start.
    return std::isfinite(sum) ? sum : std::numeric_limits<double>::infinity();
  }

  double ModelTerms(const std::vector<double>& x, bool linearise) {
    const std::size_t m = problem_.m;
    double sum = 0;
    for (std::size_t s = 0; s + 1 < problem_.soundings; ++s) {
      const double tie = problem_.ties[s];
      if (tie == 0) continue;
      // Neighbours that differ by exactly the tie's factor add 1 to the objective, as much as a
      // reading that is off by one error: with a tie of ln 2, w is 2.08 and 2.08 * 0.693 squared
      // is 1.
      const double w = 1 / (tie * tie);
      for (std::size_t k = 0; k < m; ++k) {
        const double d = x[s * m + k] - x[(s + 1) * m + k];
        sum += w * d * d;
        if (!linearise) continue;
        gradient_[s * m + k] += w * d;
        gradient_[(s + 1) * m + k] -= w * d;
        diagonal_[(s * m + k) * m + k] += w;
        diagonal_[((s + 1) * m + k) * m + k] += w;
        // Assigned rather than added because each pair writes its own elements once. A broken pair
        // keeps its zeros, so the parts on either side do not influence each other.
        coupling_[s * m + k] = -w;
      }
    }
    for (std::size_t k = 0; k < x.size(); ++k) {
      const double w = problem_.priorWeight[k];
      if (w == 0) continue;
      const double d = x[k] - problem_.priorCentre[k];
      sum += w * d * d;
      if (!linearise) continue;
      gradient_[k] += w * d;
      // Recovers sounding and value from the running index to reach the diagonal element of the
      // right block.
      const std::size_t s = k / m, a = k % m;
      diagonal_[(s * m + a) * m + a] += w;
    }
    return sum;
  }

  std::span<const LineSounding> line_;
  const Problem& problem_;
  std::vector<double> logResponse_, jacobian_;
};

// The inverse of a block from its Cholesky factor.
void InverseOf(const double* factor, double* inverse, std::size_t m) {
  // Solves L y = e for each unit vector e, then L^T x = y, which gives one column of the inverse.
  // Only the lower triangle of the factor is read.
  std::vector<double> column(m);
  for (std::size_t c = 0; c < m; ++c) {
    std::fill(column.begin(), column.end(), 0.0);
    column[c] = 1;
    for (std::size_t i = 0; i < m; ++i) {
      double v = column[i];
      for (std::size_t k = 0; k < i; ++k) v -= factor[i * m + k] * column[k];
      column[i] = v / factor[i * m + i];
    }
    for (std::size_t i = m; i-- > 0;) {
      double v = column[i];
      for (std::size_t k = i + 1; k < m; ++k) v -= factor[k * m + i] * column[k];
      column[i] = v / factor[i * m + i];
    }
    for (std::size_t i = 0; i < m; ++i) inverse[i * m + c] = column[i];
  }
}

// The block-tridiagonal system: diagonal blocks D_s, couplings diag(b_s) between s and s + 1.
// Eliminated from the first sounding to the last; the inverses of the eliminated blocks are kept
// for the solve and for the covariance's diagonal blocks.
class BlockTridiagonal {
 public:
  BlockTridiagonal(std::size_t soundings, std::size_t m) : soundings_(soundings), m_(m) {}

  // Takes the diagonal by value because its blocks are overwritten by their factors. Solve and
  // InverseDiagonal may be used only after this has returned true, since a failure leaves the
  // later inverses at zero. With m = 1, diagonal 3, 3 and coupling -1, the eliminated blocks are 3
  // and 3 - 1/3 = 8/3, with inverses 0.333 and 0.375.
  bool Eliminate(std::vector<double> diagonal, const std::vector<double>& coupling) {
    const std::size_t m = m_;
    coupling_ = coupling;
    inverses_.assign(soundings_ * m * m, 0);
    for (std::size_t s = 0; s < soundings_; ++s) {
      double* block = &diagonal[s * m * m];
      if (s > 0) {
        const double* before = &inverses_[(s - 1) * m * m];
        const double* b = &coupling_[(s - 1) * m];
        // The coupling is diagonal, so B^T S^-1 B needs only a factor for the row and one for the
        // column, not two matrix products.
        for (std::size_t i = 0; i < m; ++i)
          for (std::size_t j = 0; j < m; ++j) block[i * m + j] -= b[i] * before[i * m + j] * b[j];
      }
      // A block that cannot be factored ends the elimination; the fit answers by raising the
      // damping.
      if (!detail::CholeskyFactor(block, m)) return false;
      InverseOf(block, &inverses_[s * m * m], m);
    }
    return true;
  }

  // Carries the right-hand side forward along the line, then substitutes back from the last
  // sounding. For the system 3, 3 with coupling -1 and right-hand side 1, 1, the second element
  // becomes 4/3, so x is 4/3 * 0.375 = 0.5 there and (1 + 0.5) / 3 = 0.5 at the first.
  std::vector<double> Solve(const std::vector<double>& rhs) const {
    const std::size_t m = m_;
    std::vector<double> y = rhs, x(rhs.size());
    for (std::size_t s = 1; s < soundings_; ++s) {
      const double* before = &inverses_[(s - 1) * m * m];
      const double* b = &coupling_[(s - 1) * m];
      for (std::size_t i = 0; i < m; ++i) {
        double v = 0;
        for (std::size_t j = 0; j < m; ++j) v += before[i * m + j] * y[(s - 1) * m + j];
        y[s * m + i] -= b[i] * v;
      }
    }
    for (std::size_t s = soundings_; s-- > 0;) {
      std::vector<double> r(y.begin() + static_cast<long>(s * m),
                            y.begin() + static_cast<long>((s + 1) * m));
      if (s + 1 < soundings_)
        for (std::size_t i = 0; i < m; ++i) r[i] -= coupling_[s * m + i] * x[(s + 1) * m + i];
      const double* inverse = &inverses_[s * m * m];
      for (std::size_t i = 0; i < m; ++i) {
        double v = 0;
        for (std::size_t j = 0; j < m; ++j) v += inverse[i * m + j] * r[j];
        x[s * m + i] = v;
      }
    }
    return x;
  }

  // The diagonal of each sounding's block of the inverse: Sigma_last = S_last^-1 and
  // Sigma_s = S_s^-1 + (S_s^-1 B_s) Sigma_(s+1) (S_s^-1 B_s)^T.
  std::vector<double> InverseDiagonal() const {
    const std::size_t m = m_;
    std::vector<double> result(soundings_ * m);
    // Starts from the last sounding, whose eliminated inverse is already its block of the full
    // inverse. Whole blocks are carried upwards, since the off-diagonal elements enter the next
    // product.
    std::vector<double> sigma(inverses_.end() - static_cast<long>(m * m), inverses_.end());
    std::vector<double> next(m * m), g(m * m);
    for (std::size_t s = soundings_; s-- > 0;) {
      if (s + 1 < soundings_) {
        const double* inverse = &inverses_[s * m * m];
        const double* b = &coupling_[s * m];
        for (std::size_t i = 0; i < m; ++i)
          for (std::size_t j = 0; j < m; ++j) g[i * m + j] = inverse[i * m + j] * b[j];
        for (std::size_t i = 0; i < m; ++i)
          for (std::size_t j = 0; j < m; ++j) {
            double v = inverse[i * m + j];
            for (std::size_t k = 0; k < m; ++k)
              for (std::size_t l = 0; l < m; ++l)
                v += g[i * m + k] * sigma[k * m + l] * g[j * m + l];
            next[i * m + j] = v;
          }
        sigma.swap(next);
      }
      for (std::size_t i = 0; i < m; ++i) result[s * m + i] = sigma[i * m + i];
    }
    return result;
  }

 private:
  std::size_t soundings_, m_;
  std::vector<double> coupling_, inverses_;
};

// Held values drop out of the normal equations: their rows and columns become the identity.
void HoldValues(const Problem& problem, std::vector<double>& diagonal,
                std::vector<double>& coupling, std::vector<double>& gradient) {
  // Leaves a held value with an equation that reads 1 * step = 0, so it neither moves nor acts on
  // the others. Its variance comes out as 1 and has to be replaced by the caller.
  const std::size_t m = problem.m;
  for (std::size_t k = 0; k < problem.held.size(); ++k) {
    if (!problem.held[k]) continue;
    const std::size_t s = k / m, a = k % m;
    double* block = &diagonal[s * m * m];
    for (std::size_t b = 0; b < m; ++b) block[a * m + b] = block[b * m + a] = 0;
    block[a * m + a] = 1;
    gradient[k] = 0;
    coupling[k] = 0;
    // A value is coupled to both neighbours, and the link to the previous sounding is stored under
    // that sounding.
    if (s > 0) coupling[(s - 1) * m + a] = 0;
  }
}

}  // namespace

// Measures given models with the same terms as the fit, but as they stand: they are neither
// projected into the box nor moved to held values. The result is infinite if a response is not
// finite.
double LineObjective(std::span<const LineSounding> line, std::span<const Earth> models,
                     const LineFitOptions& options) {
  CheckLine(line, options);
  if (models.size() != line.size()) Refuse("the objective needs one model a sounding");
  const Problem problem = Lay(line, options);
  std::vector<double> x;
  for (const Earth& model : models) {
    if (model.resistivities.size() != problem.n || model.thicknesses.size() + 1 != problem.n)
      Refuse("every model of the line needs the line's count of layers");
    const std::vector<double> p = ParametersOf(model);
    x.insert(x.end(), p.begin(), p.end());
  }
  Evaluator evaluator(line, problem);
  return evaluator.Objective(x);
}

// Repeats linearise, solve, project and test until a step gains too little, no damping helps or
// the iterations run out. The covariance is then taken at the final point.
LineFitResult FitLine(std::span<const LineSounding> line, const LineFitOptions& options) {
  CheckLine(line, options);
  const Problem problem = Lay(line, options);
  const std::size_t n = problem.n, m = problem.m, S = problem.soundings;
  std::vector<double> x;
  for (const LineSounding& sounding : line) {
    const std::vector<double> p = ParametersOf(sounding.start);
    x.insert(x.end(), p.begin(), p.end());
  }
  // Projected before the first evaluation, so that the start objective belongs to a point that
  // obeys the box and the held values, as every later trial does.
  for (std::size_t s = 0; s < S; ++s) Project(problem, s, &x[s * m]);

  Evaluator evaluator(line, problem);
  LineFitResult result;
  result.partStarts = problem.partStarts;
  result.medianStep = problem.medianStep;
  result.assumedError = problem.assumedError;
  double objective = evaluator.Objective(x);
  result.startObjective = objective;
  if (!std::isfinite(objective))
    throw EngineError(EngineFailure::kNoPossibleModel,
                      "the soundings' own models have no finite response");

  BlockTridiagonal system(S, m);
  double damping = kFirstDamping;
  std::vector<double> trial(x.size());
  for (int iteration = 0; iteration < options.maxIterations; ++iteration) {
    evaluator.Linearise(x);
    // Copied because HoldValues changes them in place.
    std::vector<double> diagonal = evaluator.diagonal_, coupling = evaluator.coupling_,
                        gradient = evaluator.gradient_;
    HoldValues(problem, diagonal, coupling, gradient);
    // The system solved is H step = -gradient.
    for (double& g : gradient) g = -g;
    bool accepted = false;
    while (damping <= kMostDamping) {
      std::vector<double> damped = diagonal;
      for (std::size_t s = 0; s < S; ++s)
        for (std::size_t a = 0; a < m; ++a) {
          double& d = damped[(s * m + a) * m + a];
          // Scales with the diagonal, so well and poorly determined values are damped in
          // proportion; the 1e-12 gives even a zero element something to grow from.
          d += damping * (d + 1e-12);
        }
      if (system.Eliminate(std::move(damped), coupling)) {
        const std::vector<double> step = system.Solve(gradient);
        double longest = 0;
        for (double v : step) longest = std::max(longest, std::abs(v));
        // The whole step is scaled, which keeps its direction: a longest change of 2.5 shrinks
        // every element by 0.4.
        const double shrink = longest > kLargestLogStep ? kLargestLogStep / longest : 1.0;
        for (std::size_t k = 0; k < x.size(); ++k) trial[k] = x[k] + shrink * step[k];
        // Projection comes before the objective, so the value compared belongs to the point that
        // would be kept.
        for (std::size_t s = 0; s < S; ++s) Project(problem, s, &trial[s * m]);
        const double value = evaluator.Objective(trial);
        if (value < objective) {
          const double gain = objective - value;
          x.swap(trial);
          objective = value;
          damping = std::max(kLeastDamping, damping / 3);
          // The step is kept either way; a gain too small only stops the iteration. At an
          // objective of 10 the gain has to exceed 1e-6.
          accepted = gain > kConvergence * objective;
          break;
        }
      }
      // Reached after a failed factorisation as well as after a step that did not lower the
      // objective. The raised damping carries over to the next iteration.
      damping *= 5;
    }
    result.iterations = iteration + 1;
    if (!accepted) break;
  }
  result.objective = objective;

  // The linearised covariance of the joint problem at the answer.
  evaluator.Linearise(x);
  // Linearised afresh, since the blocks from the loop belong to the point before the last accepted
  // step.
  std::vector<double> diagonal = evaluator.diagonal_, coupling = evaluator.coupling_,
                      gradient = evaluator.gradient_;
  HoldValues(problem, diagonal, coupling, gradient);
  // k / m * m + k % m is k again, so this touches each value's own diagonal element. The increase
  // is far too small to act as damping, which would make the variances too low.
  for (std::size_t k = 0; k < x.size(); ++k) diagonal[(k / m * m + k % m) * m + k % m] *= 1 + 1e-12;
  // If the elimination fails, the infinite variance stretches each free value's range over the
  // whole box with both sides marked.
  std::vector<double> variance(x.size(), std::numeric_limits<double>::infinity());
  if (system.Eliminate(diagonal, coupling)) variance = system.InverseDiagonal();

  for (std::size_t s = 0; s < S; ++s) {
    LineSoundingResult sounding;
    std::vector<double> resistivities;
    sounding.errorsGiven = !line[s].errors.empty();
    evaluator.Misfits(s, x, sounding.rmsPercent, sounding.chiSquared);
    for (std::size_t k = 0; k < m; ++k) {
      const std::size_t index = s * m + k;
      const bool held = problem.held[index];
      // Rounding may leave a tiny negative variance, which would give a NaN root.
      const double sd = held ? 0 : std::sqrt(std::max(0.0, variance[index]));
      const double value = held ? problem.heldValue[index] : std::exp(x[index]);
      // The spread is in logarithms, so a range is a factor either way: 0.2 around 100 gives 81.9
      // to 122.1.
      const double spread = kLineRangeDeviations * sd;
      // Within the search's box, as every range of the fits is; a side held there is marked.
      ValueRange range{std::exp(std::max(x[index] - spread, problem.lower[index])),
                       std::exp(std::min(x[index] + spread, problem.upper[index])),
                       x[index] - spread <= problem.lower[index],
                       x[index] + spread >= problem.upper[index]};
      // A held value has no range of its own and is not marked as stopped by the box, even if it
      // lies on a bound.
      if (held) range = {value, value, false, false};
      const bool prior = held || problem.priorWeight[index] > 0;
      if (k < n) {
        resistivities.push_back(value);
        sounding.resistivityLogSd.push_back(sd);
        sounding.resistivityRanges.push_back(range);
        sounding.resistivityPrior.push_back(prior);
      } else {
        sounding.depths.push_back(value);
        sounding.depthLogSd.push_back(sd);
        sounding.depthRanges.push_back(range);
        sounding.depthPrior.push_back(prior);
      }
    }
    // Built from the reported values, so held depths and resistivities enter the model as they
    // were given.
    sounding.model = Earth::FromDepths(resistivities, sounding.depths);
    result.soundings.push_back(std::move(sounding));
  }
  return result;
}

}  // namespace keltra
