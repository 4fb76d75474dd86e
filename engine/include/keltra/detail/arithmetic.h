#pragma once

namespace keltra {

// The arithmetic routines both programs and the interpretation engine share; no screen here.

/// Common logarithm: the natural logarithm divided by 2.3025849, in single precision. A value that
/// is not positive throws EngineError kNotPositive.
float Log10(float x);

/// Metres in one foot: the factor of every conversion between the two units.
inline constexpr float kMetresPerFoot = 0.3048f;

/// The same factor exactly, for lengths held in double precision (keltra-survey's section and
/// report): kMetresPerFoot as a double is 0.30480000376... and would move them.
inline constexpr double kMetresPerFootExact = 0.3048;

/// A length in metres in feet: metres / kMetresPerFoot, the one conversion back (the way there is
/// the product with kMetresPerFoot, as ConvertSpacingsToMetres takes it).
float FeetOf(float metres);

/// FeetOf for a depth, held to at most 99999 (the bottom-layer depth 99999 stays 99999).
float MetresToFeet(float metres);

/// 10 ^ ((Log10(a) + Log10(b)) / 2); a or b not positive throws kNotPositive.
float GeometricMean(float a, float b);

}  // namespace keltra
