#include "keltra/detail/sounding_engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "checks.h"
#include "keltra/detail/arithmetic.h"
#include "keltra/detail/saved_model.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/engine_error.h"

namespace keltra {

namespace {

constexpr float kDigitizingInterval = 0.125f;  // 1/8 decade in the log plane

// The plain curve as the screens' record: points 1..n, the spacings also as digitized ones.
keltra::Sounding SoundingOf(const Curve& curve, keltra::SoundingKind kind) {
  CheckSameLength("spacings", curve.spacings.size(), "resistivities", curve.resistivities.size());
  if (curve.spacings.size() > static_cast<std::size_t>(kMaxSoundingPoints))
    throw EngineError(EngineFailure::kInvalidInput, "a curve holds at most 45 points, not " +
                                                        std::to_string(curve.spacings.size()));
  for (std::size_t i = 0; i < curve.spacings.size(); ++i) {
    if (!(curve.spacings[i] > 0) || !std::isfinite(curve.spacings[i]))
      ThrowNotPositive("spacings", i, curve.spacings[i]);
    if (!(curve.resistivities[i] > 0) || !std::isfinite(curve.resistivities[i]))
      ThrowNotPositive("resistivities", i, curve.resistivities[i]);
  }
  keltra::Sounding s;
  s.kind = kind;
  s.pointCount = static_cast<std::int16_t>(curve.spacings.size());
  s.resistivityCount = s.pointCount;
  for (int i = 1; i <= s.pointCount; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    s.spacings[i] = s.digitizedSpacings[i] = curve.spacings[at];
    s.resistivities[i] = s.digitizedResistivities[i] = curve.resistivities[at];
  }
  return s;
}

// Digitized spacings are 1/8 decade apart within the rounding of their trip through the
// logarithms (the last is the field point itself); a field curve is not.
void CheckDigitized(const std::vector<float>& spacings) {
  constexpr double kTolerance = 1e-4;  // in log10; a float's rounding is below 1e-6
  for (std::size_t i = 1; i < spacings.size(); ++i) {
    const double step = std::log10(static_cast<double>(spacings[i])) -
                        std::log10(static_cast<double>(spacings[i - 1]));
    if (std::abs(step - 0.125) > kTolerance)
      ThrowBadValue("spacings", i, spacings[i],
                    "is not 1/8 decade above the spacing before it: digitize the curve first");
  }
}

// Points 1..count of a record's array, counted from 0.
std::vector<float> FirstPoints(const keltra::PointArray& values, int count) {
  return {values.begin() + 1, values.begin() + 1 + count};
}

}  // namespace

Digitized Digitize(const Curve& field) {
  const keltra::Sounding s = SoundingOf(field, keltra::SoundingKind::kField);
  if (SpacingsDecrease(s))
    for (std::size_t i = 1; i < field.spacings.size(); ++i)
      if (field.spacings[i] < field.spacings[i - 1])
        ThrowBadValue("spacings", i, field.spacings[i], "is smaller than the spacing before it");
  const DigitizedCurve curve = DigitizeCurve(s);
  return {.curve = {.spacings = FirstPoints(curve.spacings, curve.pointCount),
                    .resistivities = FirstPoints(curve.resistivities, curve.pointCount),
                    .unit = field.unit},
          .splineRefused = curve.splineRefused,
          .samplingRefused = curve.samplingRefused};
}

Result Interpret(const Curve& digitized, const InterpretationOptions& options,
                 const ProgressCallback& progress) {
  if (digitized.spacings.empty())
    throw EngineError(EngineFailure::kInvalidInput, "the curve to interpret has no points");
  const keltra::Sounding s = SoundingOf(digitized, keltra::SoundingKind::kDigitized);
  CheckDigitized(digitized.spacings);
  const InterpretationResult fit = InterpretSounding(s, options, progress);
  const int n = fit.model.layerCount;
  return {.earth = EarthFromModel(fit.model),
          .unit = digitized.unit,
          .calculated = FirstPoints(fit.calculatedCurve, n),
          .rms = fit.rms,
          .fieldCurveRms = fit.fieldCurveRms,
          .firstPassEnd = fit.firstPassEnd,
          .smoothedPassEnd = fit.smoothedPassEnd,
          .iterationCount = fit.iterationCount};
}

bool SpacingsDecrease(const keltra::Sounding& s) {
  // A spacing smaller than the one before, in a curve that still ends above its first spacing,
  // makes the spline and its sampling meaningless. (An equal spacing is a zero interval, which the
  // spline reports as a division by zero; a last spacing below the first is refused by
  // SampleSpline, CUBIC1.)
  const int n = std::clamp<int>(s.pointCount, 0, keltra::kMaxPoints);
  if (n < 2 || !(s.spacings[n] > s.spacings[1])) return false;
  for (int i = 2; i <= n; ++i)
    if (s.spacings[i] < s.spacings[i - 1]) return true;
  return false;
}

DigitizedCurve DigitizeCurve(const keltra::Sounding& s, keltra::SplineReport& report) {
  const int n = std::clamp<int>(s.pointCount, 0, keltra::kMaxPoints);
  DigitizedCurve curve;
  keltra::PointArray x{}, y{}, m{}, c2{}, c3{}, d{}, e{};
  const std::array<float, 3> ends{};  // second derivatives 0 at both ends: the natural spline
  for (int i = 1; i <= n; ++i) {
    x[i] = keltra::Log10(s.spacings[i]);
    y[i] = keltra::Log10(s.resistivities[i]);
  }
  // With fewer than 3 points the spline refuses; its coefficients then stay 0, so the samples
  // follow the points as steps.
  curve.splineRefused = !keltra::FitCubicSpline(report, n, 0.0f, x, y, m, c2, c3, 0.0f, ends, d, e);
  std::int16_t count = 0;
  curve.samplingRefused = !keltra::SampleSpline(report, n, x, y, m, c2, c3, kDigitizingInterval,
                                                curve.logSpacings, curve.logResistivities, count);
  // A count below 1 (last spacing below the first) leaves no digitized points.
  count = std::clamp<std::int16_t>(count, 0, keltra::kMaxPoints);
  curve.pointCount = count;
  for (int i = 1; i <= count; ++i) {
    curve.spacings[i] = std::pow(10.0f, curve.logSpacings[i]);
    curve.resistivities[i] = std::pow(10.0f, curve.logResistivities[i]);
  }
  // The last sample is the last field point itself: it keeps the measured values exactly rather
  // than their trip through the logarithms (which would make 80 into 80.00002).
  if (count >= 1 && n >= 1) {
    curve.spacings[count] = s.spacings[n];
    curve.resistivities[count] = s.resistivities[n];
  }
  return curve;
}

void StoreDigitizedCurve(const DigitizedCurve& curve, keltra::Sounding& s) {
  s.pointCount = curve.pointCount;
  for (int i = 1; i <= curve.pointCount; ++i) {
    s.digitizedSpacings[i] = curve.spacings[i];
    s.digitizedResistivities[i] = curve.resistivities[i];
  }
}

InterpretationResult InterpretSounding(const keltra::Sounding& digitized,
                                       const InterpretationOptions& options,
                                       const ProgressCallback& progress) {
  WennerFilter filter;
  InitWennerFilter(filter);
  Interpretation run;
  StartInterpretation(run, digitized, filter);
  ResetOptions(run);
  run.options = options;
  InterpretationResult result;
  InterpretCurve(run, result.model, filter, progress);
  result.calculatedCurve = run.calculatedCurve;
  result.rms = run.keptRms;
  result.fieldCurveRms = run.fieldCurveRms;
  result.firstPassEnd = run.firstPassEnd;
  result.smoothedPassEnd = run.smoothedPassEnd;
  result.iterationCount = run.iterationCount;
  return result;
}

}  // namespace keltra
