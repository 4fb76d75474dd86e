/*
 * Fits a sounding with a model of a few layers, taking the count from the options or choosing it
 * by how far chi-squared falls as layers are added. The FitFewLayers overloads check their input,
 * obtain a starting model in depths and set the depth limits of the interfaces, and they all end
 * in Fit. Fit works through the counts in rising order, because a fit also starts from the one
 * before it, then picks a count, finds the ranges if asked and fills the result. The fitted values
 * are natural logarithms: n resistivities, then n - 1 depths. A misfit is chi-squared when the
 * readings have errors and an RMS percentage when they do not.
 */
#include "keltra/few_layer_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "bounded_fitter.h"
#include "checks.h"
#include "depth_model.h"
#include "few_layer_ranges.h"
#include "few_layer_starts.h"
#include "keltra/array_response.h"
#include "keltra/engine_error.h"
#include "response_grid.h"

namespace keltra {

// The rise is 0.5 until best passes about 1.67, and 30 % of best from there: 1 gives 1.5, and 3
// gives 3.9.
double EquivalenceThreshold(double best) { return best + std::max(0.5, 0.3 * best); }

namespace {

using detail::BoundedFitter;
using detail::CountFit;

[[noreturn]] void Refuse(const std::string& what) {
  throw EngineError(EngineFailure::kInvalidInput, what);
}

void CheckSmooth(const DepthModel& smooth) {
  detail::CheckLayerCounts(smooth.resistivities.size(), smooth.depths.size());
  // The comparison is negated so that NaN, for which r > 0 is false, is refused too.
  for (double r : smooth.resistivities)
    if (!(r > 0) || !std::isfinite(r))
      Refuse("the starting model has a resistivity that is not positive");
  for (double d : smooth.depths)
    if (!(d > 0) || !std::isfinite(d))
      Refuse("the starting model has a depth that is not positive");
}

void CheckOptions(const FewLayerOptions& options) {
  if (options.layers != 0 && (options.layers < kMinFewLayers || options.layers > kMaxFewLayers))
    Refuse("options.layers = " + std::to_string(options.layers) +
           ": the count of layers must be from 2 to 8");
  // Zero or a negative value passes, since Fit then counts the bottom resistivity among the values
  // to fit.
  if (options.bottomResistivity > 0 &&
      (options.bottomResistivity < kMinResistivity || options.bottomResistivity > kMaxResistivity))
    Refuse("options.bottomResistivity = " + BadNumber(options.bottomResistivity) +
           ": the bottom resistivity must be from 0.001 to 1000000 ohm-m");
}

// 100 sqrt(mean(((obs - calc) / obs)^2)).
double RmsPercentOf(std::span<const double> observed, std::span<const double> calculated) {
  double sum = 0;
  for (std::size_t j = 0; j < observed.size(); ++j) {
    // The residual is relative to the observed value, which must not be zero: 90 calculated
    // against 100 observed gives 0.1, or 10 % if it is the only reading.
    const double r = 1 - calculated[j] / observed[j];
    sum += r * r;
  }
  return 100 * std::sqrt(sum / static_cast<double>(observed.size()));
}

// The fewest significant digits (up to `most`) that give the value back, read as `Real`.
template <typename Real>
int SignificantDigits(double value, int most) {
  char text[40];
  // %.*e prints one digit before the point, hence digits - 1 after it. For 12.5, one and two
  // digits do not read back as 12.5, and three do, so the result is 3. If no shorter form reads
  // back, `most` is returned untested.
  for (int digits = 1; digits < most; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    const Real back = static_cast<Real>(std::strtod(text, nullptr));
    if (back == static_cast<Real>(value)) return digits;
  }
  return most;
}

// The count rule's chi-squared of each count (index: count), from the fits.
struct CountRule {
  std::vector<double> chiSquared;  // infinity where not fitted
  std::vector<double> freedom;     // readings less the values fitted
  double noisePercent = 0;
};

// Chooses the count from `first`: a layer more while chi-squared falls by more than chance
// would make it fall (kLayerChiSquaredGain, or kTwoLayersChiSquaredGain for two more).
std::size_t ChooseCount(const CountRule& rule, std::size_t first, std::size_t last) {
  auto drop = [&](std::size_t from, std::size_t to) {
    return rule.chiSquared[from] - rule.chiSquared[to];
  };
  std::size_t count = first;
  while (count < last) {
    // The second test looks past a layer that gains little alone but a lot together with the next.
    // Even then the count rises by one only, and the new count is judged afresh. Two infinite
    // entries differ by NaN, which fails both tests.
    if (drop(count, count + 1) > kLayerChiSquaredGain ||
        (count + 2 <= last && drop(count, count + 2) > kTwoLayersChiSquaredGain)) {
      ++count;
      continue;
    }
    break;
  }
  return count;
}

FewLayerResult Fit(std::span<const Reading> readings, const DepthModel& smooth,
                   const FewLayerOptions& options, double shallowest, double deepest) {
  CheckSmooth(smooth);
  CheckOptions(options);
  const bool bottomFixed = options.bottomResistivity > 0;
  const bool weighted = HaveErrors(readings);

  // Values fitted must be fewer than the points, or any count would fit them all.
  const std::size_t points = readings.size();
  const double count = static_cast<double>(points);
  // n resistivities and n - 1 interfaces, less a fixed bottom: 3 layers have 5 values, or 4 with
  // the bottom held.
  auto fitted = [&](std::size_t n) { return 2 * n - 1 - (bottomFixed ? 1 : 0); };
  const std::size_t first = options.layers ? static_cast<std::size_t>(options.layers) : 2;
  if (fitted(first) >= points)
    Refuse(std::to_string(first) + " layers need more than " + std::to_string(fitted(first)) +
           " points; the sounding has " + std::to_string(points));
  std::size_t last = first;
  // Eight readings with a free bottom allow 4 layers (7 values) but not 5 (9 values).
  if (options.layers == 0)
    while (last < static_cast<std::size_t>(kMaxFewLayers) && fitted(last + 1) < points) ++last;

  std::vector<Electrodes> electrodes;
  std::vector<double> observed, errors;
  for (const Reading& r : readings) {
    electrodes.push_back(r.electrodes);
    observed.push_back(r.apparentResistivity);
    if (weighted) errors.push_back(r.relativeError);
  }
  const ArrayResponseAtElectrodes response(electrodes);
  const detail::Observations observations{observed, errors};
  auto makeFitter = [&](std::size_t n) {
    return BoundedFitter(response, observations, shallowest, deepest, n, options.bottomResistivity);
  };
  // Without errors the misfit already is the RMS percentage. With errors it is chi-squared, so the
  // RMS has to be worked out from the calculated values.
  auto rmsOf = [&](const BoundedFitter& fitter, const CountFit& fit) {
    return weighted ? RmsPercentOf(observed, fitter.Calculated(fit.best)) : fit.misfit;
  };

  FewLayerResult result;
  result.weighted = weighted;
  // Indexed by the count itself, hence the extra element. Counts never tried keep 0 here and NaN
  // in the chi-squared list.
  result.rmsPercentByCount.assign(kMaxFewLayers + 1, 0.0);
  result.chiSquaredPerReadingByCount.assign(kMaxFewLayers + 1,
                                            std::numeric_limits<double>::quiet_NaN());
  // The best fit of every count, each from the one before.
  std::vector<CountFit> fits;  // fits[i]: first + i layers
  CountRule rule;
  rule.chiSquared.assign(last + 1, std::numeric_limits<double>::infinity());
  rule.freedom.assign(last + 1, 1.0);
  std::size_t fittedTo = first - 1;
  auto fitThrough = [&](std::size_t upTo) {
    for (; fittedTo < upTo;) {
      const std::size_t n = ++fittedTo;
      const BoundedFitter fitter = makeFitter(n);
      // The pointer into fits is used only while FitCount runs, before push_back can move the
      // elements.
      fits.push_back(detail::FitCount(fitter, smooth, fits.empty() ? nullptr : &fits.back()));
      result.rmsPercentByCount[n] = rmsOf(fitter, fits.back());
      if (weighted) result.chiSquaredPerReadingByCount[n] = fits.back().misfit / count;
      // The limits on first and last keep fitted(n) below points, so this unsigned difference
      // cannot wrap and the freedom is at least 1.
      rule.freedom[n] = static_cast<double>(points - fitted(n));
    }
  };
  // The noise the counts are judged by, from the fits so far: with errors, their chi-squared
  // scaled by the least chi-squared per degree of freedom (when above 1: errors understated);
  // without, the least RMS scaled for the values spent, never below the floor.
  auto choose = [&] {
    // Every count is scaled again on each call, because one more fit can lower the noise that all
    // of them are judged by.
    if (weighted) {
      double reduced = std::numeric_limits<double>::infinity();
      for (std::size_t n = first; n <= fittedTo; ++n)
        reduced = std::min(reduced, fits[n - first].misfit / rule.freedom[n]);
      // A least reduced value of 3 divides every chi-squared by 3. Below 1 nothing is scaled, so a
      // very good fit does not inflate the gains.
      const double scale = std::max(1.0, reduced);
      for (std::size_t n = first; n <= fittedTo; ++n)
        rule.chiSquared[n] = fits[n - first].misfit / scale;
    } else {
      double noise = std::numeric_limits<double>::infinity();
      for (std::size_t n = first; n <= fittedTo; ++n)
        noise = std::min(noise, result.rmsPercentByCount[n] * std::sqrt(count / rule.freedom[n]));
      // The floor also matters for a perfect fit, whose zero RMS would otherwise make the ratio
      // below 0 / 0.
      noise = std::max({noise, kLeastNoisePercent, RoundingPercent(readings)});
      rule.noisePercent = noise;
      for (std::size_t n = first; n <= fittedTo; ++n) {
        const double ratio = result.rmsPercentByCount[n] / noise;
        rule.chiSquared[n] = count * ratio * ratio;
      }
    }
    return ChooseCount(rule, first, fittedTo);
  };
  // Counts are fitted two beyond the one chosen, as far as the readings allow; the fit with
  // most layers tried sets the noise.
  fitThrough(std::min(last, first + 2));
  std::size_t n = choose();
  // With first 2 and last 6, counts 2 to 4 are fitted at the start; choosing 4 adds 5 and 6. The
  // choice may move either way after new fits, but the loop ends because fittedTo grows on each
  // pass and is bounded by last.
  while (std::min(last, n + 2) > fittedTo) {
    fitThrough(std::min(last, n + 2));
    n = choose();
  }
  // A copy, since ProfileRanges may replace it with a better model of the same count.
  CountFit chosen = fits[n - first];
  if (!std::isfinite(chosen.misfit))
    throw EngineError(
        EngineFailure::kNoPossibleModel,
        "no model of " + std::to_string(n) + " layers has a finite exact response at these points");

  const BoundedFitter fitter = makeFitter(n);
  const double freedom = rule.freedom[n];
  // A function rather than a number, because ProfileRanges asks again after improving the best
  // misfit. With errors, a chi-squared of 30 on 10 degrees of freedom triples the allowed rise.
  auto thresholdOf = [&](double best) {
    if (!weighted) return EquivalenceThreshold(best);
    return best + kRangeChiSquaredRise * std::max(1.0, best / freedom);
  };
  std::vector<ValueRange> ranges;
  if (options.ranges) {
    // This may change chosen, so everything reported about the model must be read from it after
    // this call.
    ranges = detail::ProfileRanges(fitter, chosen, thresholdOf);
  } else {
    for (double p : chosen.best) ranges.push_back({std::exp(p), std::exp(p), false, false});
  }
  DepthModel best = detail::ModelOf(chosen.best, n);
  if (bottomFixed) {
    // As given, not as its logarithm's exponential.
    best.resistivities.back() = options.bottomResistivity;
    // Index n - 1 is the bottom resistivity; the depths begin at n.
    ranges[n - 1] = {options.bottomResistivity, options.bottomResistivity, false, false};
  }
  result.calculated = fitter.Calculated(chosen.best);
  result.rmsPercent = weighted ? RmsPercentOf(observed, result.calculated) : chosen.misfit;
  // Overwritten so that the entry agrees with the model reported, which profiling may have
  // improved since the count was chosen.
  result.rmsPercentByCount[n] = result.rmsPercent;
  result.noisePercent = rule.noisePercent;
  if (weighted) {
    result.thresholdPercent = result.rmsPercent;
    result.chiSquaredPerReading = chosen.misfit / count;
    result.chiSquaredPerReadingByCount[n] = result.chiSquaredPerReading;
    result.thresholdChiSquaredPerReading = thresholdOf(chosen.misfit) / count;
    // Chi-squared has a variance of twice its degrees of freedom, so this marks a misfit four
    // standard deviations above the expected one: more than 24 for a freedom of 8.
    result.errorsUnderstated = chosen.misfit > freedom + 4 * std::sqrt(2 * freedom);
  } else {
    result.thresholdPercent = EquivalenceThreshold(chosen.misfit);
  }
  for (std::size_t j = 0; j < points; ++j)
    result.residualsPercent.push_back(100 * (observed[j] - result.calculated[j]) / observed[j]);
  result.model = EarthOfDepths(best);
  for (std::size_t i = 0; i < n; ++i) {
    FittedLayer layer;
    layer.resistivity = best.resistivities[i];
    layer.resistivityRange = ranges[i];
    // The last layer has no bottom, and ranges holds no entry for one.
    if (i + 1 < n) {
      layer.bottom = best.depths[i];
      layer.bottomRange = ranges[n + i];
    }
    result.layers.push_back(layer);
  }
  return result;
}

FewLayerResult FitReadings(std::span<const Reading> readings, const DepthModel& smooth,
                           const FewLayerOptions& options) {
  double lowest = std::numeric_limits<double>::infinity(), highest = 0;
  for (const Reading& r : readings) {
    const double spread = HalfSpread(r.electrodes);
    lowest = std::min(lowest, spread);
    highest = std::max(highest, spread);
  }
  return Fit(readings, smooth, options, kShallowestInterface * lowest, kDeepestInterface * highest);
}

}  // namespace

double RoundingPercent(std::span<const Reading> readings) {
  if (readings.empty()) return 0;
  double sum = 0;
  for (const Reading& r : readings) {
    const double v = std::abs(r.apparentResistivity);
    // A skipped reading adds nothing to the sum but still counts in the mean's divisor.
    if (!(v > 0) || !std::isfinite(v)) continue;
    // A value that a float holds exactly was most likely kept as one: its digits are a float's.
    const bool single = static_cast<double>(static_cast<float>(v)) == v;
    const int digits = single ? SignificantDigits<float>(v, 9) : SignificantDigits<double>(v, 15);
    // The unit of the last digit: 12.5 has three digits and a leading power of 1, which gives 0.1.
    const double unit = std::pow(10.0, std::floor(std::log10(v)) - digits + 1);
    // An error spread evenly over one unit has a standard deviation of unit / sqrt(12); for 12.5
    // that is about 0.23 % of the value.
    const double relative = unit / std::sqrt(12.0) / v;
    sum += relative * relative;
  }
  return 100 * std::sqrt(sum / static_cast<double>(readings.size()));
}

FewLayerResult FitFewLayers(std::span<const Reading> readings, const FewLayerOptions& options) {
  // Comes first because SmoothStartOf takes logarithms of the apparent resistivities.
  CheckReadings(readings);
  return FitReadings(readings, detail::SmoothStartOf(readings), options);
}

FewLayerResult FitFewLayers(std::span<const Reading> readings, const Earth& smooth,
                            const FewLayerOptions& options) {
  CheckReadings(readings);
  CheckEarth(smooth, "smooth");
  return FitReadings(readings, DepthsOfEarth(smooth), options);
}

FewLayerResult FitFewLayers(std::span<const double> spacings, std::span<const double> apparent,
                            const Earth& smooth, const FewLayerOptions& options) {
  CheckSameLength("spacings", spacings.size(), "apparentResistivities", apparent.size());
  CheckPositive("spacings", spacings);
  CheckPositive("apparentResistivities", apparent);
  CheckEarth(smooth, "smooth");
  std::vector<Reading> readings;
  for (std::size_t i = 0; i < spacings.size(); ++i)
    readings.push_back({WennerAlpha(spacings[i]), apparent[i], 0});
  CheckReadings(readings);
  // Here the depth limits scale with the spacings themselves, not with HalfSpread as in
  // FitReadings. The iterators are dereferenced below, so there must be at least one spacing.
  const auto [lowest, highest] = std::minmax_element(spacings.begin(), spacings.end());
  return Fit(readings, DepthsOfEarth(smooth), options, kShallowestInterface * *lowest,
             kDeepestInterface * *highest);
}

}  // namespace keltra
