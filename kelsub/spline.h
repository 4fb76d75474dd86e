#pragma once

#include <array>
#include <cstdint>

#include "kelsub/sounding.h"

namespace platform {
class Console;
}

namespace kelsub {

// The cubic spline through a sounding curve in the log-log plane, and its reading-off at equal
// steps. Arrays are numbered from 1 (element 0 unused) and hold at most 45 points; all arithmetic
// is single precision. On interval i, from x(i) to x(i+1),
//   S(x) = y(i) + m(i) t + c2(i) t^2 + c3(i) t^3, t = x - x(i).

/// result = floor(value x 10^places + 0.5) / 10^places.
float RoundPlaces(float value, int places);

/// The spline through (x(i), y(i)), i = 1..n: slopes m(1..n), coefficients c2, c3(1..n-1).
/// `h` 0 uses the abscissae x; h > 0 takes every interval as h (points at equal spacing h).
/// `q` 0 makes c(1) and c(2) the second derivatives at x(1) and x(n); 0 and 0 give the natural
/// spline. d(1..n) and e(2..n) are work arrays; m, c2 and c3 also hold the tridiagonal system
/// while it is solved, so all five are overwritten. x must increase strictly.
/// Prints "ERROR IN SPLIN1" on `console` (a line at the cursor) and changes nothing when n is
/// below 3 or above 45, h is negative, or q is not 0 (no caller gives end slopes). A zero interval
/// (a repeated spacing) throws platform::MachineError 11.
void SPLIN1(platform::Console& console, int n, float h, const PointArray& x, const PointArray& y,
            PointArray& m, PointArray& c2, PointArray& c3, float q, const std::array<float, 3>& c,
            PointArray& d, PointArray& e);

/// Reads the spline off at abscissae `step` apart, anchored at the last point: count =
/// floor(RoundPlaces((x(n) - x(1)) / step, 5)) + 1 samples, xd(i) = x(n) - (count - i) x step,
/// each computed from the top, the last sample being point n itself. The interval is searched
/// downwards only, comparing to 5 decimals, so a sample on a point takes that point's value.
/// Prints "ERROR IN CUBIC1" when x(n) is below x(1) (count is then stored, 0 or less, and xd, yd
/// are unchanged). A count above 45, which the arrays cannot hold, or n outside 1..45, prints the
/// same and stores count 0. A step of 0 throws platform::MachineError 11.
void CUBIC1(platform::Console& console, int n, const PointArray& x, const PointArray& y,
            const PointArray& m, const PointArray& c2, const PointArray& c3, float step,
            PointArray& xd, PointArray& yd, std::int16_t& count);

}  // namespace kelsub
