#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "keltra/detail/sounding.h"

namespace keltra {

/// Where the spline routines tell of a call they refuse ("ERROR IN SPLIN1", "ERROR IN CUBIC1").
/// The routines know no screen: the digitizing screen prints the message as a line at the cursor;
/// a caller without a screen may keep the default, which does nothing.
class SplineReport {
 public:
  virtual ~SplineReport() = default;
  virtual void error(std::string_view message);
};

/// A report that does nothing, for callers with no screen.
SplineReport& NoSplineReport();

// The cubic spline through a sounding curve in the log-log plane, and its reading-off at equal
// steps. Arrays are numbered from 1 (element 0 unused) and hold at most 45 points; all arithmetic
// is single precision. On interval i, from x(i) to x(i+1),
//   S(x) = y(i) + m(i) t + c2(i) t^2 + c3(i) t^3, t = x - x(i).

/// result = floor(value x 10^places + 0.5) / 10^places.
float RoundPlaces(float value, int places);

/// SPLIN1: the spline through (x(i), y(i)), i = 1..n: slopes m(1..n), coefficients c2, c3(1..n-1).
/// `h` 0 uses the abscissae x; h > 0 takes every interval as h (points at equal spacing h).
/// `q` 0 makes c(1) and c(2) the second derivatives at x(1) and x(n); 0 and 0 give the natural
/// spline. d(1..n) and e(2..n) are work arrays; m, c2 and c3 also hold the tridiagonal system
/// while it is solved, so all five are overwritten. x must increase strictly.
/// Reports "ERROR IN SPLIN1", returns false and changes nothing when n is below 3 or above 45, h
/// is negative, or q is not 0 (no caller gives end slopes); else returns true. A zero interval
/// (a repeated spacing) throws keltra::EngineError kDivisionByZero.
bool FitCubicSpline(SplineReport& report, int n, float h, const PointArray& x, const PointArray& y,
                    PointArray& m, PointArray& c2, PointArray& c3, float q,
                    const std::array<float, 3>& c, PointArray& d, PointArray& e);

/// CUBIC1: reads the spline off at abscissae `step` apart, anchored at the last point: count =
/// floor(RoundPlaces((x(n) - x(1)) / step, 5)) + 1 samples, xd(i) = x(n) - (count - i) x step,
/// each computed from the top, the last sample being point n itself. The interval is searched
/// downwards only, comparing to 5 decimals, so a sample on a point takes that point's value.
/// Reports "ERROR IN CUBIC1" and returns false when x(n) is below x(1) (count is then stored, 0 or
/// less, and xd, yd are unchanged). A count above 45, which the arrays cannot hold, or n outside
/// 1..45, reports the same and stores count 0. Returns true when the samples were taken. A step of
/// 0 throws keltra::EngineError kDivisionByZero.
bool SampleSpline(SplineReport& report, int n, const PointArray& x, const PointArray& y,
                  const PointArray& m, const PointArray& c2, const PointArray& c3, float step,
                  PointArray& xd, PointArray& yd, std::int16_t& count);

}  // namespace keltra
