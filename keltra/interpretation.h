#pragma once

#include <cstdint>
#include <string_view>

#include "kelsub/sounding.h"
#include "keltra/wenn.h"

namespace platform {
class Console;
}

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
};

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
  PassEnd firstPassEnd = PassEnd::kNotRun;
  PassEnd smoothedPassEnd = PassEnd::kNotRun;  // kNotRun when the first pass finished it

  // Working model: the forward model's inputs and outputs.
  kelsub::PointArray layerRho{};
  kelsub::PointArray thicknesses{};
  kelsub::PointArray depths{};  // depth to the bottom of each layer; depths(N) is 99999
  kelsub::PointArray calculated{};
  float rms = 0;

  // Calculated apparent resistivities of the kept model at the digitized spacings (plotted and
  // listed with the model).
  kelsub::PointArray calculatedCurve{};

  SamplingTables tables;
};

// The interpretation as the screens run it:
//   full entry:  TextScreen; StartInterpretation; then the options step
//   re-entry:    the options step (the next-action menu has restored the digitized curve)
//   options:     ResetOptions; the options screen may change `options`
//   working:     InterpretCurve, which draws the working screen and its progress lines
//   afterwards:  the results flow (plot, save, print) reads `model`, `calculatedCurve` and
//                `digitizedCopy`.

/// Full entry: the first pass and its 2 % target, N = `pointCount`, X1 = the smallest digitized
/// spacing, the copy of the digitized curve, and the abscissae of the forward model.
void StartInterpretation(Interpretation& run, const kelsub::Sounding& sounding,
                         const WennerFilter& filter);

/// The options step, at both entries: default options, the iteration count back to 1 with its cap
/// of 60, and a first pass with its 2 % target next (so a reinterpretation starts as the first one
/// did, whatever target the previous one ended with).
void ResetOptions(Interpretation& run);

/// Runs the passes. Clears the screen, centres " AUTOMATIC INTERPRETATION WORKING " on row 3 and
/// prints progress lines from row 5: "Shift = ###.###  RMS% = ###.###" for each improving trial of
/// the depth-shift search (only when the shift factor is 0), " RMS% = ###.###" for each step of
/// the resistivity iteration. A first pass that does not finish by target or cap is followed by
/// the smoothed pass under " INTERPRETING SMOOTHED CURVE ..... ", which fits the kept model's
/// calculated curve (replacing `digitizedResistivities`) to 1 %, with the first pass's shift.
/// `model` and `calculatedCurve` end as the best model met in the last pass run. Throws
/// platform::MachineError 11 for layers per cycle 0, an observed or calculated value of 0, or a
/// curve with no points.
void InterpretCurve(Interpretation& run, kelsub::Sounding& sounding, kelsub::LayeredModel& model,
                    const WennerFilter& filter, platform::Console& console);

/// depths(1) = X1 x shiftFactor and then x stepRatio layer by layer, thicknesses their
/// differences (thicknesses(1) = depths(1)); the bottom layer's depth is then 99999.
void BuildDepths(Interpretation& run);

/// The working model becomes the result: calculated curve, layer resistivities and depths.
void KeepBestModel(Interpretation& run, kelsub::LayeredModel& model);

/// A progress line of the search or the iteration, as the print templates
/// "Shift = ###.###  RMS% = ###.###" and " RMS% = ###.###" give it, in a fixed buffer.
struct ProgressLine {
  char text[64];
  int length = 0;
  std::string_view view() const { return {text, static_cast<std::size_t>(length)}; }
};
ProgressLine ShiftLine(float shift, float rms);
ProgressLine RmsLine(float rms);

}  // namespace keltra
