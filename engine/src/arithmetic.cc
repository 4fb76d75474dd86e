/*
 * Single-precision helpers for logarithms, feet and means, where a non-positive or NaN argument
 * reaching Log10, directly or through GeometricMean, throws kNotPositive.
 */
#include "keltra/detail/arithmetic.h"

#include <cmath>

#include "keltra/engine_error.h"

namespace keltra {

float Log10(float x) {
  // Written so that a NaN fails too.
  if (!(x > 0.0f))
    throw keltra::EngineError(keltra::EngineFailure::kNotPositive,
                              "the logarithm of a value that is not positive");
  const float ln10 = 2.3025849f;
  float ln = std::log(x);
  return ln / ln10;
}

float FeetOf(float metres) { return metres / kMetresPerFoot; }

float MetresToFeet(float metres) {
  const float feet = FeetOf(metres);
  return feet > 99999.0f ? 99999.0f : feet;
}

// Averages decimal logs: 4 and 25 give (0.602 + 1.398) / 2 = 1, hence 10.
float GeometricMean(float a, float b) {
  float exponent = (Log10(a) + Log10(b)) / 2.0f;
  return std::pow(10.0f, exponent);
}

}  // namespace keltra
