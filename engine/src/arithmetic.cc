#include "keltra/arithmetic.h"

#include <cmath>

#include "platform/error.h"

namespace kelsub {

float Log10(float x) {
  // Written so that a NaN fails too.
  if (!(x > 0.0f))
    throw platform::MachineError(platform::errc::kIllegalFunctionCall, "logarithm of x <= 0");
  const float ln10 = 2.3025849f;
  float ln = std::log(x);
  return ln / ln10;
}

float MetresToFeet(float metres) {
  float feet = metres / kMetresPerFoot;
  return feet > 99999.0f ? 99999.0f : feet;
}

float GeometricMean(float a, float b) {
  float exponent = (Log10(a) + Log10(b)) / 2.0f;
  return std::pow(10.0f, exponent);
}

}  // namespace kelsub
