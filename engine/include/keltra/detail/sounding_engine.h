#pragma once

// The digitizing and the interpretation on the screens' own record (Sounding, counted from 1),
// exactly as KELTRA's screens run them. Nothing here draws, reads keys or touches a file; what the
// spline would tell the operator goes to a SplineReport, the interpretation's progress to a
// ProgressCallback, and a caller with no screen may pass none.
//
//   keltra::Sounding field = ...;                 // spacings, resistivities, pointCount
//   if (keltra::SpacingsDecrease(field)) ...;     // KELTRA refuses such a curve to its editor
//   const keltra::DigitizedCurve curve = keltra::DigitizeCurve(field);
//   keltra::StoreDigitizedCurve(curve, field);    // now a digitized sounding
//   const keltra::InterpretationResult result = keltra::InterpretSounding(field);
//
// Failures are keltra::EngineError: kNotPositive for the logarithm of a spacing or resistivity
// that is not positive, kDivisionByZero (a repeated spacing, layers per cycle 0, a digitized value
// of 0, no points), kOutOfRange for a result beyond the real range, and kNoPossibleModel for a
// curve whose very first model already has a calculated value of zero or below.

#include <cstdint>

#include "keltra/detail/interpretation.h"
#include "keltra/detail/sounding.h"
#include "keltra/detail/spline.h"
#include "keltra/engine.h"

namespace keltra {

/// A field curve read off at 1/8 decade, with what the spline routines refused.
struct DigitizedCurve {
  /// Samples 1..pointCount, 1/8 decade apart, element 1 the smallest spacing; 0 when there are
  /// none (SampleSpline, CUBIC1, refused the curve).
  std::int16_t pointCount = 0;
  keltra::PointArray spacings{};
  keltra::PointArray resistivities{};
  /// The same samples as base-10 logarithms, as the digitizing screen draws them.
  keltra::PointArray logSpacings{};
  keltra::PointArray logResistivities{};
  /// "ERROR IN SPLIN1": fewer than 3 points; the samples then follow the points as steps.
  bool splineRefused = false;
  /// "ERROR IN CUBIC1": the last spacing below the first, or more than 45 samples.
  bool samplingRefused = false;
};

/// True when a spacing is smaller than the one before in a curve that ends above its first
/// spacing: such a curve cannot be splined, and KELTRA refuses it before digitizing.
bool SpacingsDecrease(const keltra::Sounding& field);

/// Points 1..pointCount of the field spacings and resistivities, splined in the log-log plane
/// (natural spline) and read off at 1/8-decade steps down from the largest spacing; the last
/// sample is the last field point exactly. The spline's refusals go to `report` (the digitizing
/// screen prints them at the cursor) and are flagged in the result. `field` is not changed.
DigitizedCurve DigitizeCurve(const keltra::Sounding& field,
                             keltra::SplineReport& report = keltra::NoSplineReport());

/// The digitized curve becomes the sounding's: `pointCount` and the digitized arrays, as after
/// KELTRA's digitizing (the field points stay as they are).
void StoreDigitizedCurve(const DigitizedCurve& curve, keltra::Sounding& sounding);

/// What an interpretation gives.
struct InterpretationResult {
  keltra::LayeredModel model;            // the kept model: N layers, the last at depth 99999
  keltra::PointArray calculatedCurve{};  // its apparent resistivities at the digitized spacings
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
InterpretationResult InterpretSounding(const keltra::Sounding& digitized,
                                       const InterpretationOptions& options = {},
                                       const ProgressCallback& progress = {});

}  // namespace keltra
