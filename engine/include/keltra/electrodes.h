#pragma once

// Where one reading's four electrodes stand on the line.

#include <limits>

namespace keltra {

/// The electrode at infinity of a pole array.
inline constexpr double kAtInfinity = std::numeric_limits<double>::infinity();

/// The positions along a straight line on the surface of one reading's electrodes, in one
/// length unit: A and B carry the current, M and N measure the potential. B or N may be
/// kAtInfinity (pole arrays); A and M are always on the line.
struct Electrodes {
  double a = 0, b = 0, m = 0, n = 0;
};

}  // namespace keltra
