#pragma once

// Gauss-Legendre rules on [-1, 1], for the tests' own quadratures of the layered-earth integrals
// (made here, apart from the engine's filters, so that they check the engine independently).

#include <cmath>
#include <numbers>
#include <vector>

namespace support {

struct GaussLegendreRule {
  std::vector<double> nodes, weights;
};

/// The n-point rule, its nodes found by Newton's method on the Legendre polynomial P_n.
inline GaussLegendreRule GaussLegendre(int n) {
  GaussLegendreRule rule;
  for (int i = 0; i < n; ++i) {
    double x = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5)), dp = 0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1, p1 = x;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (x * p1 - p0) / (x * x - 1);
      const double dx = p1 / dp;
      x -= dx;
      if (std::abs(dx) < 1e-16) break;
    }
    rule.nodes.push_back(x);
    rule.weights.push_back(2 / ((1 - x * x) * dp * dp));
  }
  return rule;
}

}  // namespace support
