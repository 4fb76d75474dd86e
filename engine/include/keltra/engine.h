#pragma once

// The interpretation engine without a screen: the digitizing of a field sounding and the automatic
// interpretation of a digitized one, exactly as KELTRA's screens run them. Nothing here draws,
// reads keys or touches a file; what the spline would tell the operator goes to a
// kelsub::SplineReport, the interpretation's progress to a ProgressCallback, and a caller with
// no screen may pass none.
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

#include "keltra/interpretation.h"
#include "keltra/sounding.h"
#include "keltra/spline.h"

namespace keltra {

/// A field curve read off at 1/8 decade, with what the spline routines refused.
struct DigitizedCurve {
  /// Samples 1..pointCount, 1/8 decade apart, element 1 the smallest spacing; 0 when there are
  /// none (CUBIC1 refused the curve).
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
