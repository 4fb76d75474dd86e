#include "keltra/detail/interpretation.h"

#include <algorithm>
#include <cmath>

#include "checks.h"
#include "keltra/detail/resistivity_transform.h"
#include "keltra/engine_error.h"

namespace keltra {

namespace {

constexpr float kStartRms = 100000000.0f;
constexpr float kFirstShift = 0.7f;
constexpr float kShiftStep = 0.9f;
constexpr int kShiftTrials = 10;
constexpr float kFirstPassTarget = 2.0f;
constexpr float kSmoothedPassTarget = 1.0f;
constexpr float kLeastImprovement = 5.0f;  // percent of the new misfit

[[noreturn]] void DivisionByZero(const char* what) { ThrowDivisionByZero(what); }

// Floating point does not trap: a depth or misfit that left the real range would otherwise be
// kept, saved as " INF " and read back as 0.
void CheckInRange(float value, const char* what) {
  if (!std::isfinite(value))
    throw EngineError(EngineFailure::kOutOfRange, std::string(what) + " beyond the real range");
}

void Tell(const ProgressCallback& progress, const Progress& what) {
  if (progress) progress(what);
}

std::int16_t PassNumber(const Interpretation& run) { return run.smoothedPass ? 2 : 1; }

float Model(Interpretation& run, const WennerFilter& filter) {
  run.rms = ForwardModel(filter, run.tables, run.layerCount, run.thicknesses, run.layerRho,
                         run.options.lastLayerRho, run.fittedCurve, run.calculated);
  CheckInRange(run.rms, "an RMS misfit");
  return run.rms;
}

bool Possible(float resistivity) { return resistivity > 0.0f && std::isfinite(resistivity); }

// A resistivity is a positive real number. The filter's negative coefficients can give a
// calculated value below zero for a model far from the curve, and the ratio correction then
// flips the signs of layers and makes them grow without bound.
bool PossibleLayers(const Interpretation& run) {
  // A fixed bottom layer takes the fixed value in the forward model, whatever was computed.
  const int corrected = run.options.lastLayerRho != 0.0f ? run.layerCount - 1 : run.layerCount;
  for (int i = 1; i <= corrected; ++i)
    if (!Possible(run.layerRho[i])) return false;
  return true;
}

bool PossibleCurve(const Interpretation& run) {
  for (int i = 1; i <= run.layerCount; ++i)
    if (!Possible(run.calculated[i])) return false;
  return true;
}

// The depth-shift search: factors 0.7, 0.63, ... while each trial improves the fit. A trial whose
// calculated curve dips to zero or below ends it as a worse fit does.
void SearchShift(Interpretation& run, const WennerFilter& filter,
                 const ProgressCallback& progress) {
  run.options.shiftFactor = kFirstShift;
  run.bestShift = kFirstShift;  // no trial beating the start keeps the first factor
  for (int trial = 1; trial <= kShiftTrials; ++trial) {
    BuildDepths(run);
    const float rms = Model(run, filter);
    if (!(rms < run.bestRms) || !PossibleCurve(run)) break;
    run.bestShift = run.options.shiftFactor;
    run.bestRms = rms;
    Tell(progress, {.event = Progress::Event::kShiftTrial,
                    .pass = PassNumber(run),
                    .iteration = run.iterationCount,
                    .shift = run.bestShift,
                    .rms = run.bestRms});
    run.options.shiftFactor *= kShiftStep;
  }
  run.options.shiftFactor = run.bestShift;
}

// One pass: the search (when the factor is free), the starting model, and the resistivity
// iteration until one of its ways out.
PassEnd RunPass(Interpretation& run, keltra::LayeredModel& model, const WennerFilter& filter,
                const ProgressCallback& progress) {
  const int n = run.layerCount;
  if (run.options.layersPerCycle == 0.0f) DivisionByZero("layers per cycle");
  run.stepRatio = std::pow(10.0f, 1.0f / run.options.layersPerCycle);
  run.bestRms = kStartRms;
  for (int i = 1; i <= n; ++i) run.layerRho[i] = run.fittedCurve[i];
  if (run.options.shiftFactor == 0.0f) SearchShift(run, filter, progress);

  BuildDepths(run);
  run.bestRms = Model(run, filter);
  if (!PossibleLayers(run) || !PossibleCurve(run)) {
    // The smoothed pass keeps the first pass's model; a first pass has none to keep.
    if (run.smoothedPass) return PassEnd::kImpossibleLayer;
    throw EngineError(EngineFailure::kNoPossibleModel,
                      "no possible starting model: the curve falls faster than any earth's");
  }
  KeepBestModel(run, model);

  for (;;) {
    // Each layer is corrected by the observed-to-calculated ratio at the point of its number.
    for (int i = 1; i <= n; ++i) {
      if (run.calculated[i] == 0.0f) DivisionByZero("a calculated value");
      run.layerRho[i] = run.fittedCurve[i] * run.layerRho[i] / run.calculated[i];
    }
    // A step to an impossible model ends the pass as a worse fit does: the model before it is
    // kept.
    if (!PossibleLayers(run)) return PassEnd::kImpossibleLayer;
    const float rms = Model(run, filter);
    Tell(progress, {.event = Progress::Event::kIteration,
                    .pass = PassNumber(run),
                    .iteration = run.iterationCount,
                    .rms = rms});
    if (!PossibleCurve(run)) return PassEnd::kImpossibleLayer;
    if (rms > run.bestRms) return PassEnd::kRmsRose;
    KeepBestModel(run, model);
    // A perfect fit (rms 0) gives an infinite improvement here, not a fault: it goes on to the
    // target below.
    if (run.bestRms * 100.0f / rms - 100.0f < kLeastImprovement) return PassEnd::kSmallImprovement;
    run.bestRms = rms;
    if (run.bestRms < run.rmsTarget) return PassEnd::kTargetReached;
    if (run.iterationCount > run.iterationCap) return PassEnd::kIterationCap;
    ++run.iterationCount;
  }
}

bool Finishes(PassEnd end) {
  return end == PassEnd::kTargetReached || end == PassEnd::kIterationCap;
}

PassEnd ReportedPass(Interpretation& run, keltra::LayeredModel& model, const WennerFilter& filter,
                     const ProgressCallback& progress) {
  Tell(progress, {.event = Progress::Event::kPassStarted,
                  .pass = PassNumber(run),
                  .iteration = run.iterationCount});
  const PassEnd end = RunPass(run, model, filter, progress);
  Tell(progress, {.event = Progress::Event::kPassEnded,
                  .pass = PassNumber(run),
                  .iteration = run.iterationCount,
                  .end = end});
  return end;
}

}  // namespace

void StartInterpretation(Interpretation& run, const keltra::Sounding& sounding,
                         const WennerFilter& filter) {
  run.smoothedPass = false;
  run.rmsTarget = kFirstPassTarget;
  run.layerCount = std::min<std::int16_t>(sounding.pointCount, keltra::kMaxPoints);
  // For a field sounding the digitizing has just put the smallest digitized spacing here.
  run.firstSpacing = sounding.digitizedSpacings[1];
  for (int i = 1; i <= run.layerCount; ++i)
    run.digitizedCopy[i] = sounding.digitizedResistivities[i];
  SetUpAbscissae(filter, run.firstSpacing,
                 std::max(run.layerCount, std::int16_t{0}) + kExtraSamples, run.tables);
}

void ResetOptions(Interpretation& run) {
  run.options = InterpretationOptions{};
  run.iterationCount = 1;
  run.iterationCap = 60;
  run.rmsTarget = kFirstPassTarget;
  run.smoothedPass = false;
  run.firstPassEnd = PassEnd::kNotRun;
  run.smoothedPassEnd = PassEnd::kNotRun;
}

void InterpretCurve(Interpretation& run, keltra::LayeredModel& model, const WennerFilter& filter,
                    const ProgressCallback& progress) {
  const int n = run.layerCount;
  run.fittedCurve = run.digitizedCopy;
  run.smoothedPass = false;
  run.smoothedPassEnd = PassEnd::kNotRun;
  run.firstPassEnd = ReportedPass(run, model, filter, progress);
  if (!Finishes(run.firstPassEnd)) {
    for (int i = 1; i <= n; ++i) run.fittedCurve[i] = run.calculatedCurve[i];
    run.smoothedPass = true;
    run.rmsTarget = kSmoothedPassTarget;
    run.smoothedPassEnd = ReportedPass(run, model, filter, progress);
  }
  run.fieldCurveRms = keltra::RmsPercent(run.digitizedCopy, run.calculatedCurve, n);
  Tell(progress, {.event = Progress::Event::kFinished,
                  .pass = PassNumber(run),
                  .iteration = run.iterationCount,
                  .rms = run.fieldCurveRms});
}

void BuildDepths(Interpretation& run) {
  const int n = run.layerCount;
  if (n < 1) return;
  run.depths[1] = run.firstSpacing * run.options.shiftFactor;
  run.thicknesses[1] = run.depths[1];
  for (int i = 2; i <= n; ++i) {
    run.depths[i] = run.depths[i - 1] * run.stepRatio;
    run.thicknesses[i] = run.depths[i] - run.depths[i - 1];
  }
  for (int i = 1; i < n; ++i) CheckInRange(run.depths[i], "a layer depth");
  run.depths[n] = keltra::kBottomLayerDepth;  // the bottom layer is unbounded
}

void KeepBestModel(Interpretation& run, keltra::LayeredModel& model) {
  const int n = run.layerCount;
  model.layerCount = run.layerCount;
  run.keptRms = run.rms;
  for (int i = 1; i <= n; ++i) {
    run.calculatedCurve[i] = run.calculated[i];
    model.layerResistivities[i] = run.layerRho[i];
    model.layerDepths[i] = run.depths[i];
  }
}

}  // namespace keltra
