#pragma once

// Layered earths whose curves are known, for the tests and the by-hand scenarios of the few-layer
// fit: the two-layer image series (independent of every filter), an earth's exact curve with
// scatter, and the smooth start keltra-survey gives the fit. The engine alone is needed.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "keltra/detail/saved_model.h"
#include "keltra/detail/sounding_engine.h"
#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"

namespace known_earths {

/// The two-layer Wenner response by images, rho_1 [1 + 4 sum k^m (1/sqrt(1 + (2mh/a)^2) -
/// 1/sqrt(4 + (2mh/a)^2))], summed until a term is below 1e-17 of the sum.
inline double TwoLayerImageSeries(double rho1, double rho2, double h, double a) {
  const double k = (rho2 - rho1) / (rho2 + rho1);
  double sum = 0, power = 1;
  for (long m = 1; m < 100000000; ++m) {
    power *= k;
    const double x = 2.0 * static_cast<double>(m) * h / a;
    const double term = power * (1 / std::sqrt(1 + x * x) - 1 / std::sqrt(4 + x * x));
    sum += term;
    if (std::abs(term) < 1e-17 * std::abs(sum) && m > 4) break;
  }
  return rho1 * (1 + 4 * sum);
}

/// The earth's exact curve (the 32-a-decade filter, which shares nothing with the fit's grid),
/// in single precision as a file holds it, with relative Gaussian scatter.
inline std::vector<double> Curve(const keltra::Earth& earth, const std::vector<double>& spacings,
                                 double noise = 0, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::normal_distribution<double> scatter(0, noise);
  std::vector<double> rho = keltra::ExactWennerResponse(earth, spacings);
  for (double& r : rho) r = static_cast<float>(r * (1 + (noise > 0 ? scatter(random) : 0)));
  return rho;
}

/// The smooth start as keltra-survey makes it: KELTRA's digitizing and interpretation of the
/// field points.
inline keltra::Earth SmoothModel(const std::vector<double>& spacings,
                                 const std::vector<double>& rho) {
  keltra::Sounding s;
  s.kind = keltra::SoundingKind::kField;
  s.pointCount = static_cast<std::int16_t>(spacings.size());
  for (std::size_t i = 0; i < spacings.size(); ++i) {
    s.spacings[i + 1] = static_cast<float>(spacings[i]);
    s.resistivities[i + 1] = static_cast<float>(rho[i]);
  }
  keltra::StoreDigitizedCurve(keltra::DigitizeCurve(s), s);
  return keltra::EarthFromModel(keltra::InterpretSounding(s).model);
}

}  // namespace known_earths
