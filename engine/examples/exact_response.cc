// The exact Wenner response of a layered earth, checked against the image series of a two-layer
// earth, which shares nothing with the engine's filter.
#include <cmath>
#include <cstdio>
#include <vector>

#include "keltra/exact_response.h"

// rho_1 [1 + 4 sum k^m (1/sqrt(1 + (2mh/a)^2) - 1/sqrt(4 + (2mh/a)^2))]
double ImageSeries(double rho1, double rho2, double h, double a) {
  const double k = (rho2 - rho1) / (rho2 + rho1);
  double sum = 0, power = 1;
  for (int m = 1; m < 100000; ++m) {
    power *= k;
    const double x = 2.0 * m * h / a;
    const double term = power * (1 / std::sqrt(1 + x * x) - 1 / std::sqrt(4 + x * x));
    sum += term;
    if (std::abs(term) < 1e-17 * std::abs(sum) && m > 4) break;
  }
  return rho1 * (1 + 4 * sum);
}

int main() {
  const keltra::Earth earth{{100, 10}, {5}};  // 100 ohm-m, 5 m thick, over 10 ohm-m
  std::vector<double> spacings;
  for (double a = 1; a <= 1000; a *= std::pow(10.0, 0.25)) spacings.push_back(a);
  const std::vector<double> rho = keltra::ExactWennerResponse(earth, spacings);
  double worst = 0;
  for (std::size_t i = 0; i < spacings.size(); ++i) {
    const double images = ImageSeries(100, 10, 5, spacings[i]);
    worst = std::max(worst, std::abs(rho[i] / images - 1));
    std::printf("a %.17g rho %.17g images %.17g\n", spacings[i], rho[i], images);
  }
  std::printf("largest relative difference %.2e\n", worst);
  return worst < 1e-6 ? 0 : 1;
}
