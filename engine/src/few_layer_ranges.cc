#include "few_layer_ranges.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace keltra::detail {

namespace {

// The first trial of a profile lies where the linear model puts the side's end, but from 1 % to a
// factor e from the best value; the trials then double.
constexpr double kFirstProfileStep = 0.01;
constexpr double kLargestFirstStep = 1.0;
// A range's end is found within 5 % of that side's extent (so of the range), or within 0.2 %.
constexpr double kEndTolerance = 0.1;
constexpr double kSmallestEndTolerance = 0.002;
// A trial's fit of the others gets this many steps: those within the threshold stop as soon as
// they are inside it, and those beyond have come close to their best by then.
constexpr int kProbeIterations = 30;

// The range of each value over the models within `threshold`, by profiling: the value held at
// trial levels, the others fitted again. `best` is replaced when a trial finds a better model
// (the caller then starts again).
class Profiler {
 public:
  Profiler(const BoundedFitter& fitter, CountFit& best, double threshold)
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
    const double misfit = fitter_.Fit(p, k, kProbeIterations, threshold_);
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

  const BoundedFitter& fitter_;
  CountFit& best_;
  double threshold_;
  std::vector<double> reach_;
  bool improved_ = false;
  Parameters pending_;
  double pendingMisfit_ = 0;
};

}  // namespace

std::vector<ValueRange> ProfileRanges(const BoundedFitter& fitter, CountFit& best,
                                      const std::function<double(double)>& thresholdOf) {
  std::vector<ValueRange> ranges(fitter.values());
  for (int round = 0; round < 3; ++round) {
    Profiler profiler(fitter, best, thresholdOf(best.misfit));
    for (std::size_t k = 0; k < fitter.values(); ++k) ranges[k] = profiler.Range(k);
    if (!profiler.improved() || round == 2) break;
    profiler.AdoptImprovement();
  }
  return ranges;
}

}  // namespace keltra::detail
