#pragma once

#include <cstdint>

#include "keltra/detail/sounding.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/interpretation_options.h"

namespace keltra {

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
  keltra::PointArray digitizedCopy{};  // the digitized curve as it was before any smoothing
  // The curve the pass fits: the digitized curve in the first pass, the kept model's calculated
  // curve in the smoothed pass. The sounding itself is never changed.
  keltra::PointArray fittedCurve{};
  PassEnd firstPassEnd = PassEnd::kNotRun;
  PassEnd smoothedPassEnd = PassEnd::kNotRun;  // kNotRun when the first pass finished it

  // Working model: the forward model's inputs and outputs.
  keltra::PointArray layerRho{};
  keltra::PointArray thicknesses{};
  keltra::PointArray depths{};  // depth to the bottom of each layer; depths(N) is 99999
  keltra::PointArray calculated{};
  float rms = 0;

  // Calculated apparent resistivities of the kept model at the digitized spacings (plotted and
  // listed with the model), and that model's RMS % against the curve its pass fitted.
  keltra::PointArray calculatedCurve{};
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
void StartInterpretation(Interpretation& run, const keltra::Sounding& sounding,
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
void InterpretCurve(Interpretation& run, keltra::LayeredModel& model, const WennerFilter& filter,
                    const ProgressCallback& progress = {});

/// depths(1) = X1 x shiftFactor and then x stepRatio layer by layer, thicknesses their
/// differences (thicknesses(1) = depths(1)); the bottom layer's depth is then 99999.
void BuildDepths(Interpretation& run);

/// The working model becomes the result: calculated curve, layer resistivities and depths, and
/// its RMS as `keptRms`.
void KeepBestModel(Interpretation& run, keltra::LayeredModel& model);

}  // namespace keltra
