/*
 * Fits a cubic spline by solving a tridiagonal system for the slopes at the points, then samples
 * it at an even step. FitCubicSpline fills m, c2 and c3, and SampleSpline needs them with the same
 * x and y. Counts out of range are reported and return false, while a zero divisor goes to
 * ThrowDivisionByZero.
 */
#include "keltra/detail/spline.h"

#include <cmath>

#include "checks.h"
#include "keltra/engine_error.h"

namespace keltra {

namespace {

float Divide(float numerator, float denominator, const char* where) {
  if (denominator == 0.0f) keltra::ThrowDivisionByZero(where);
  return numerator / denominator;
}

}  // namespace

void SplineReport::error(std::string_view) {}

// Returns one shared instance whose error() drops the message, so the caller learns of a refusal
// from the return value alone.
SplineReport& NoSplineReport() {
  static SplineReport none;
  return none;
}

// Rounds halves upwards: at 0 places 2.5 gives 3 and -2.5 gives -2.
float RoundPlaces(float value, int places) {
  const float scale = std::pow(10.0f, static_cast<float>(places));
  return std::floor(value * scale + 0.5f) / scale;
}

bool FitCubicSpline(SplineReport& report, int n, float h, const PointArray& x, const PointArray& y,
                    PointArray& m, PointArray& c2, PointArray& c3, float q,
                    const std::array<float, 3>& c, PointArray& d, PointArray& e) {
  if (q != 0.0f || h < 0.0f || n < 3 || n > kMaxPoints) {
    report.error("ERROR IN SPLIN1");
    return false;
  }
  // While solving: a (sub-diagonal) in m, b (diagonal) in c2, s (super-diagonal) in c3.
  PointArray& a = m;
  PointArray& b = c2;
  PointArray& s = c3;
  // e[k] is the interval from point k - 1 to point k. A positive h stands for every interval and x
  // is then not read.
  for (int k = 2; k <= n; ++k) e[k] = h > 0.0f ? h : x[k] - x[k - 1];
  // Row j makes the second derivative continuous at point j: a[j] m[j-1] + b[j] m[j] + s[j] m[j+1]
  // = d[j].
  for (int j = 2; j <= n - 1; ++j) {
    a[j] = e[j + 1];
    b[j] = 2.0f * (e[j] + e[j + 1]);
    s[j] = e[j];
    const float rise = e[j] * e[j] * (y[j + 1] - y[j]) + e[j + 1] * e[j + 1] * (y[j] - y[j - 1]);
    d[j] = Divide(3.0f * rise, e[j] * e[j + 1], "an interval of the spline (a repeated spacing)");
  }
  // The end rows fix the second derivative at the first point to c[1] and at the last to c[2];
  // zeros give the natural spline.
  b[1] = 2.0f;
  s[1] = 1.0f;
  d[1] = Divide(y[2] - y[1], e[2], "an interval of the spline (a repeated spacing)") * 3.0f -
         e[2] * c[1] * 0.5f;
  a[n] = 1.0f;
  b[n] = 2.0f;
  d[n] = Divide(y[n] - y[n - 1], e[n], "an interval of the spline (a repeated spacing)") * 3.0f +
         e[n] * c[2] * 0.5f;

  // Elimination without pivoting, then back substitution.
  s[1] = s[1] / b[1];
  d[1] = d[1] / b[1];
  for (int i = 2; i <= n; ++i) {
    const float w = Divide(1.0f, b[i] - a[i] * s[i - 1], "a pivot of the spline");
    s[i] = s[i] * w;
    d[i] = (d[i] - a[i] * d[i - 1]) * w;
  }
  // m replaces a from the top down: m(i) needs s(i) and d(i) only.
  m[n] = d[n];
  for (int i = n - 1; i >= 1; --i) m[i] = d[i] - s[i] * m[i + 1];

  // s (in c3) is no longer needed once the slopes are known.
  for (int i = 1; i <= n - 1; ++i) {
    const float span = e[i + 1];
    const float g = (y[i + 1] - y[i]) / (span * span);
    // On interval i, with t = x - x[i], the curve is y[i] + m[i] t + c2[i] t^2 + c3[i] t^3.
    c2[i] = 3.0f * g - (2.0f * m[i] + m[i + 1]) / span;
    c3[i] = -2.0f * g / span + (m[i] + m[i + 1]) / (span * span);
  }
  return true;
}

bool SampleSpline(SplineReport& report, int n, const PointArray& x, const PointArray& y,
                  const PointArray& m, const PointArray& c2, const PointArray& c3, float step,
                  PointArray& xd, PointArray& yd, std::int16_t& count) {
  if (n < 1 || n > kMaxPoints) {
    count = 0;
    report.error("ERROR IN CUBIC1");
    return false;
  }
  const float top = x[n];
  const float bottom = x[1];
  // From 10 down to 1 by 3 makes 4 samples. Rounding to 5 places first keeps a quotient of
  // 2.9999998 from losing one.
  const float steps =
      std::floor(RoundPlaces(Divide(top - bottom, step, "the step of the sampling"), 5)) + 1.0f;
  // Written as a negation so that a NaN is refused too.
  if (!(steps >= 1.0f) || steps > static_cast<float>(kMaxPoints)) {
    count = steps < 1.0f && steps >= -32768.0f ? static_cast<std::int16_t>(steps) : 0;
    report.error("ERROR IN CUBIC1");
    return false;
  }
  count = static_cast<std::int16_t>(steps);
  // Samples hang from the last point, so the lowest may lie above x[1]: from 10 to 1 by 4 they are
  // 10, 6 and 2.
  xd[count] = top;
  yd[count] = y[n];
  int k = n;
  for (int j = 1; j <= count - 1; ++j) {
    const int i = count - j;
    xd[i] = top - static_cast<float>(j) * step;
    // Only downwards, from where the sample above left off; never below the first interval.
    while (k > 2 && RoundPlaces(xd[i], 5) < RoundPlaces(x[k - 1], 5)) --k;
    const float t = xd[i] - x[k - 1];
    yd[i] = ((c3[k - 1] * t + c2[k - 1]) * t + m[k - 1]) * t + y[k - 1];
  }
  return true;
}

}  // namespace keltra
