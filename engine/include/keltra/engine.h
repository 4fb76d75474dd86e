#pragma once

// The engine's way in for a program of its own: a curve in, a layered model out, in plain types
// counted from 0.
//
//   keltra::Curve field{.spacings = {1, 1.5, 2, 3, 5, 8}, .resistivities = {...}};
//   const keltra::Digitized digitized = keltra::Digitize(field);  // 1/8 decade apart
//   const keltra::Result result = keltra::Interpret(digitized.curve, {},
//       [](const keltra::Progress& p) { /* p.pass, p.iteration, p.shift, p.rms */ });
//   // result.model.depths[i], result.model.resistivities[i], result.fieldCurveRms
//
// Failures are keltra::EngineError (keltra/engine_error.h), with their words in what().
//
// Below them, the same on the screens' own record (kelsub::Sounding, counted from 1): the
// digitizing of a field sounding and the automatic interpretation of a digitized one, exactly as
// KELTRA's screens run them. Nothing here draws, reads keys or touches a file; what the spline
// would tell the operator goes to a kelsub::SplineReport, the interpretation's progress to a
// ProgressCallback, and a caller with no screen may pass none.
//
//   kelsub::Sounding field = ...;                 // spacings, resistivities, pointCount
//   if (keltra::SpacingsDecrease(field)) ...;     // KELTRA refuses such a curve to its editor
//   const keltra::DigitizedCurve curve = keltra::DigitizeCurve(field);
//   keltra::StoreDigitizedCurve(curve, field);    // now a digitized sounding
//   const keltra::InterpretationResult result = keltra::InterpretSounding(field);
//
// Failures are keltra::EngineError (keltra/engine_error.h), its words in what(): kNotPositive for
// the logarithm of a spacing or resistivity that is not positive, kDivisionByZero (a repeated
// spacing, layers per cycle 0, a digitized value of 0, no points), kOutOfRange for a result beyond
// the real range, and kNoPossibleModel for a curve whose very first model already has a
// calculated value of zero or below (a curve falling far faster than any earth's).

#include <cstdint>
#include <vector>

#include "keltra/interpretation.h"
#include "keltra/sounding.h"
#include "keltra/spline.h"

namespace keltra {

using kelsub::LengthUnit;

/// A sounding curve: apparent resistivities (ohm-m) at electrode spacings a, smallest spacing
/// first, at most kelsub::kMaxPoints (45) points, in `unit`.
struct Curve {
  std::vector<float> spacings;
  std::vector<float> resistivities;
  LengthUnit unit = LengthUnit::kMetres;
};

/// A layered earth: layer i reaches down to depths[i] (in `unit`), the last one is the unbounded
/// bottom layer at kelsub::kBottomLayerDepth; resistivities in ohm-m.
struct Model {
  std::vector<float> depths;
  std::vector<float> resistivities;
  LengthUnit unit = LengthUnit::kMetres;
};

/// A field curve read off at 1/8 decade, and whether the spline refused it.
struct Digitized {
  Curve curve;                   // empty when the sampling was refused
  bool splineRefused = false;    // fewer than 3 points: the samples follow the points as steps
  bool samplingRefused = false;  // the last spacing below the first, or more than 45 samples
};

/// Splines the field curve in the log-log plane and reads it off at 1/8-decade steps down from
/// its largest spacing, as KELTRA digitizes. Throws EngineError kInvalidInput for curves of
/// unequal lengths, more than 45 points or spacings that decrease, kNotPositive for a spacing or
/// resistivity that is not positive, kDivisionByZero for a repeated spacing.
Digitized Digitize(const Curve& field);

/// What an interpretation gives: the model, its apparent resistivities at the curve's spacings,
/// its RMS % against the digitized curve (`fieldCurveRms`, the figure to report) and against the
/// curve its last pass fitted (`rms`), how its passes ended and the accepted iterations.
struct Result {
  Model model;
  std::vector<float> calculated;
  float rms = 0;
  float fieldCurveRms = 0;
  PassEnd firstPassEnd = PassEnd::kNotRun;
  PassEnd smoothedPassEnd = PassEnd::kNotRun;  // kNotRun when the first pass finished it
  int iterationCount = 0;
};

/// Interprets a curve digitized at 1/8 decade (as Digitize gives it) with one layer per point,
/// as KELTRA's screens do, to the same model to the bit; tells `progress` as it goes. Throws
/// EngineError: kInvalidInput for an empty curve, unequal lengths or more than 45 points, and
/// the failures of InterpretCurve (keltra/interpretation.h).
Result Interpret(const Curve& digitized, const InterpretationOptions& options = {},
                 const ProgressCallback& progress = {});

/// A field curve read off at 1/8 decade, with what the spline routines refused.
struct DigitizedCurve {
  /// Samples 1..pointCount, 1/8 decade apart, element 1 the smallest spacing; 0 when there are
  /// none (SampleSpline, CUBIC1, refused the curve).
  std::int16_t pointCount = 0;
  kelsub::PointArray spacings{};
  kelsub::PointArray resistivities{};
  /// The same samples as base-10 logarithms, as the digitizing screen draws them.
  kelsub::PointArray logSpacings{};
  kelsub::PointArray logResistivities{};
  /// "ERROR IN SPLIN1": fewer than 3 points; the samples then follow the points as steps.
  bool splineRefused = false;
  /// "ERROR IN CUBIC1": the last spacing below the first, or more than 45 samples.
  bool samplingRefused = false;
};

/// True when a spacing is smaller than the one before in a curve that ends above its first
/// spacing: such a curve cannot be splined, and KELTRA refuses it before digitizing.
bool SpacingsDecrease(const kelsub::Sounding& field);

/// Points 1..pointCount of the field spacings and resistivities, splined in the log-log plane
/// (natural spline) and read off at 1/8-decade steps down from the largest spacing; the last
/// sample is the last field point exactly. The spline's refusals go to `report` (the digitizing
/// screen prints them at the cursor) and are flagged in the result. `field` is not changed.
DigitizedCurve DigitizeCurve(const kelsub::Sounding& field,
                             kelsub::SplineReport& report = kelsub::NoSplineReport());

/// The digitized curve becomes the sounding's: `pointCount` and the digitized arrays, as after
/// KELTRA's digitizing (the field points stay as they are).
void StoreDigitizedCurve(const DigitizedCurve& curve, kelsub::Sounding& sounding);

/// What an interpretation gives.
struct InterpretationResult {
  kelsub::LayeredModel model;            // the kept model: N layers, the last at depth 99999
  kelsub::PointArray calculatedCurve{};  // its apparent resistivities at the digitized spacings
  float rms = 0;                         // its RMS % against the curve its last pass fitted
  float fieldCurveRms = 0;  // its RMS % against the digitized curve: the figure to report
  PassEnd firstPassEnd = PassEnd::kNotRun;
  PassEnd smoothedPassEnd = PassEnd::kNotRun;  // kNotRun when the first pass finished it
  std::int16_t iterationCount = 0;             // accepted iterations over both passes, from 1
};

/// Interprets the digitized curve of `digitized` (pointCount points, digitizedSpacings 1/8 decade
/// apart, digitizedResistivities) with `options`, as KELTRA's full entry, options and working
/// screens do, and gives the same model to the bit. The progress goes to `progress`. `digitized` is
/// not changed. Allocates nothing.
InterpretationResult InterpretSounding(const kelsub::Sounding& digitized,
                                       const InterpretationOptions& options = {},
                                       const ProgressCallback& progress = {});

}  // namespace keltra
