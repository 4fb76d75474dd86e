#pragma once

// The smooth interpretation for a program of its own: a field curve read off at 1/8 decade, then
// interpreted with one layer per point, in plain types counted from 0.
//
//   keltra::Curve field{.spacings = {1, 1.5, 2, 3, 5, 8}, .resistivities = {...}};
//   const keltra::Digitized digitized = keltra::Digitize(field);  // 1/8 decade apart
//   const keltra::Result result = keltra::Interpret(digitized.curve, {},
//       [](const keltra::Progress& p) { /* p.pass, p.iteration, p.shift, p.rms */ });
//   // result.earth.resistivities[i], result.earth.depths(), result.fieldCurveRms
//
// The arithmetic is single precision, as KELTRA's, and gives KELTRA's models to the bit. Both
// functions are safe to call from many threads at once. Failures are keltra::EngineError
// (keltra/engine_error.h), its words naming the argument, the point and the value.

#include <vector>

#include "keltra/earth.h"
#include "keltra/export.h"
#include "keltra/interpretation_options.h"
#include "keltra/length_unit.h"

namespace keltra {

/// The most points a curve may hold, and so the most layers of an interpretation.
inline constexpr int kMaxSoundingPoints = 45;

/// A sounding curve: apparent resistivities (ohm-m) at Wenner spacings a, smallest spacing
/// first, at most kMaxSoundingPoints points, in `unit`.
struct Curve {
  std::vector<float> spacings;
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
/// unequal lengths, more than 45 points or spacings that decrease, kNotPositive for values that
/// are not positive numbers, kDivisionByZero for a repeated spacing.
KELTRA_ENGINE_EXPORT Digitized Digitize(const Curve& field);

/// What an interpretation gives: the earth (one layer per point; the unit of its thicknesses is
/// the curve's), its apparent resistivities at the curve's spacings, its RMS % against the
/// digitized curve (`fieldCurveRms`, the figure to report) and against the curve its last pass
/// fitted (`rms`), how its passes ended and the accepted iterations.
struct Result {
  Earth earth;
  LengthUnit unit = LengthUnit::kMetres;
  std::vector<float> calculated;
  float rms = 0;
  float fieldCurveRms = 0;
  PassEnd firstPassEnd = PassEnd::kNotRun;
  PassEnd smoothedPassEnd = PassEnd::kNotRun;  // kNotRun when the first pass finished it
  int iterationCount = 0;
};

/// Interprets a curve digitized at 1/8 decade (as Digitize gives it) with one layer per point,
/// as KELTRA does, to the same model to the bit; tells `progress` as it goes. Throws
/// EngineError: kInvalidInput for an empty curve, unequal lengths, more than 45 points or spacings
/// that are not 1/8 decade apart (a field curve not digitized), kNotPositive for a value that is
/// not a positive number, kNoPossibleModel for a curve whose very first model is already impossible
/// (it falls faster than any earth's), kOutOfRange for a depth or misfit beyond the
/// single-precision range.
KELTRA_ENGINE_EXPORT Result Interpret(const Curve& digitized,
                                      const InterpretationOptions& options = {},
                                      const ProgressCallback& progress = {});

}  // namespace keltra
