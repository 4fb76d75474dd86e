#pragma once

#include <cstdint>
#include <functional>

#include "keltra/sounding.h"
#include "keltra/wenner_filter.h"

namespace keltra {

/// The options of one interpretation, typed on the options screen. ResetOptions restores these
/// defaults at every entry, before the screen offers them.
struct InterpretationOptions {
  float shiftFactor = 0;     // depth of layer 1's bottom over the smallest spacing; 0: searched
  float layersPerCycle = 8;  // layers per decade of depth
  float lastLayerRho = 0;    // fixed bottom-layer resistivity, ohm-m; 0: free
};

/// Why a pass of the resistivity iteration ended.
enum class PassEnd : std::uint8_t {
  kNotRun,
  kRmsRose,           // a step made the fit worse; the model before it is kept
  kSmallImprovement,  // a step improved the fit by less than 5 % of the new misfit
  kTargetReached,     // the misfit fell below the target: the interpretation is finished
  kIterationCap,      // more iterations than the cap over both passes: finished
  kImpossibleLayer,   // a step would give a layer, or a calculated value, of zero, negative or
                      // non-finite resistivity; ended as when the RMS rises: the model before it
                      // is kept
};

/// One thing an interpretation tells while it runs, in numbers (the working screen makes its
/// lines of them). They come in this order: for each pass kPassStarted, its kShiftTrial and
/// kIteration events, kPassEnded; then kFinished once.
struct Progress {
  enum class Event : std::uint8_t {
    kPassStarted,
    kShiftTrial,  // an improving trial of the depth-shift search: `shift` and its `rms`
    kIteration,   // a step of the resistivity iteration: its `rms`, under `iteration`
    kPassEnded,   // `end` says why
    kFinished,    // `rms`: the kept model against the digitized field curve (not the smoothed)
  };
  Event event = Event::kPassStarted;
  std::int16_t pass = 1;       // 1 the first pass, 2 the smoothed pass
  std::int16_t iteration = 0;  // accepted iterations before this step, over both passes, from 1
  float shift = 0;
  float rms = 0;  // percent
  PassEnd end = PassEnd::kNotRun;
};

/// Where an interpretation tells its progress; an empty one tells nobody. Called on the thread
/// that interprets, while it waits.
using ProgressCallback = std::function<void(const Progress&)>;

/// The interpretation's options, run state and working model: one instance for the whole run.
/// Everything is fixed-size; an interpretation allocates nothing.
struct Interpretation {
  InterpretationOptions options;

  // Run state.
  std::int16_t layerCount = 0;  // N: one layer per digitized point
  float firstSpacing = 0;       // X1, the smallest digitized spacing
  float stepRatio = 0;          // 10^(1 / layersPerCycle), set at the start of each pass
  float bestRms = 0;            // lowest RMS % of the pass so far
  float bestShift = 0;          // shift factor of the best trial of the search
  float rmsTarget = 2.0f;       // 2 in the first pass, 1 in the smoothed pass
  bool smoothedPass = false;
  std::int16_t iterationCount = 1;  // accepted iterations over both passes, from 1
  std::int16_t iterationCap = 60;
  kelsub::PointArray digitizedCopy{};  // the digitized curve as it was before any smoothing
  // The curve the pass fits: the digitized curve in the first pass, the kept model's calculated
  // curve in the smoothed pass. The sounding itself is never changed.
  kelsub::PointArray fittedCurve{};
  PassEnd firstPassEnd = PassEnd::kNotRun;
  PassEnd smoothedPassEnd = PassEnd::kNotRun;  // kNotRun when the first pass finished it

  // Working model: the forward model's inputs and outputs.
  kelsub::PointArray layerRho{};
  kelsub::PointArray thicknesses{};
  kelsub::PointArray depths{};  // depth to the bottom of each layer; depths(N) is 99999
  kelsub::PointArray calculated{};
  float rms = 0;

  // Calculated apparent resistivities of the kept model at the digitized spacings (plotted and
  // listed with the model), and that model's RMS % against the curve its pass fitted.
  kelsub::PointArray calculatedCurve{};
  float keptRms = 0;
  // The kept model's RMS % against the digitized field curve (`digitizedCopy`), set when the
  // interpretation finishes: the honest figure of the fit.
  float fieldCurveRms = 0;

  SamplingTables tables;
};

// The interpretation as the screens run it:
//   full entry:  TextScreen; StartInterpretation; then the options step
//   re-entry:    the options step, on the same digitized curve (`digitizedCopy`)
//   options:     ResetOptions; the options screen may change `options`
//   working:     InterpretCurve, whose report the working screen prints
//   afterwards:  the results flow (plot, save, print) reads `model`, `calculatedCurve` and
//                `digitizedCopy`.
// A caller with no screen uses InterpretSounding (keltra/engine.h), which runs these steps.

/// Full entry: the first pass and its 2 % target, N = `pointCount`, X1 = the smallest digitized
/// spacing, the copy of the digitized curve, and the abscissae of the forward model.
void StartInterpretation(Interpretation& run, const kelsub::Sounding& sounding,
                         const WennerFilter& filter);

/// The options step, at both entries: default options, the iteration count back to 1 with its cap
/// of 60, and a first pass with its 2 % target next (so a reinterpretation starts as the first one
/// did, whatever target the previous one ended with).
void ResetOptions(Interpretation& run);

/// Runs the passes on `digitizedCopy`, telling `progress` as it goes (see Progress). The
/// first pass fits the digitized curve; one that does not finish by target or cap is followed by
/// the smoothed pass, which fits the kept model's calculated curve to 1 %, with the first pass's
/// shift. A step that would give a layer or a calculated value of zero, negative or non-finite
/// resistivity ends its pass as a rising RMS does; so does such a trial of the depth-shift search,
/// and such a starting model of the smoothed pass (the first pass's model is kept). `model`,
/// `calculatedCurve` and `keptRms` end as the best model met in the last pass run,
/// `fieldCurveRms` as its misfit against `digitizedCopy`. Throws
/// EngineError kDivisionByZero for layers per cycle 0, an observed or calculated value of 0, or a
/// curve with no points, kOutOfRange for a depth or misfit beyond the real range, and
/// kNoPossibleModel when the first pass's starting model is already impossible (there is then no
/// model to keep).
void InterpretCurve(Interpretation& run, kelsub::LayeredModel& model, const WennerFilter& filter,
                    const ProgressCallback& progress = {});

/// depths(1) = X1 x shiftFactor and then x stepRatio layer by layer, thicknesses their
/// differences (thicknesses(1) = depths(1)); the bottom layer's depth is then 99999.
void BuildDepths(Interpretation& run);

/// The working model becomes the result: calculated curve, layer resistivities and depths, and
/// its RMS as `keptRms`.
void KeepBestModel(Interpretation& run, kelsub::LayeredModel& model);

}  // namespace keltra
