// A Schlumberger sounding as it is measured (two MN/2 over overlapping AB/2), each reading with
// its error, fitted with few layers (the earth, the range of each value and chi-squared) and by
// the occam fit.
#include <cmath>
#include <cstdio>
#include <vector>

#include "keltra/array_response.h"
#include "keltra/few_layer_fit.h"
#include "keltra/occam_fit.h"
#include "keltra/reading.h"

int main() {
  // Sand (300 ohm-m, 3 m) on clay (30 ohm-m, 17 m) on bedrock (3000 ohm-m); AB/2 from 1 to 300 m,
  // MN/2 0.5 m and then 5 m; readings 2 % off in a pattern that repeats, stated as 2 % errors.
  const keltra::Earth truth{{300, 30, 3000}, {3, 17}};
  std::vector<keltra::Electrodes> electrodes;
  for (int i = 0; i < 23; ++i) {
    const double ab2 = std::pow(300.0, i / 22.0);
    if (ab2 < 30) electrodes.push_back(keltra::Schlumberger(ab2, 0.5));
    if (ab2 > 12) electrodes.push_back(keltra::Schlumberger(ab2, 5));
  }
  const std::vector<double> exact = keltra::ApparentResistivities(truth, electrodes);
  std::vector<keltra::Reading> readings;
  for (std::size_t i = 0; i < exact.size(); ++i) {
    const double scatter = 1 + 0.02 * std::sin(2.4 * static_cast<double>(i));
    readings.push_back({electrodes[i], exact[i] * scatter, 0.02});
    std::printf("ab2 %.17g mn2 %.17g exact %.17g reading %.17g\n", electrodes[i].b, electrodes[i].n,
                exact[i], readings.back().apparentResistivity);
  }
  const keltra::FewLayerResult fit = keltra::FitFewLayers(readings);
  std::printf("%zu layers, misfit %.4f %%, chi-squared %.4f per reading (ranges to %.4f)\n",
              fit.layers.size(), fit.rmsPercent, fit.chiSquaredPerReading,
              fit.thresholdChiSquaredPerReading);
  for (const keltra::FittedLayer& layer : fit.layers) {
    std::printf("rho %.6g (%.6g .. %.6g)", layer.resistivity, layer.resistivityRange.low,
                layer.resistivityRange.high);
    if (&layer != &fit.layers.back())
      std::printf("  bottom %.6g (%.6g .. %.6g)", layer.bottom, layer.bottomRange.low,
                  layer.bottomRange.high);
    std::printf("\n");
  }
  // The smoothest earth of 30 fixed layers that fits as well as the errors say.
  const keltra::OccamResult smooth = keltra::FitOccam(readings);
  std::printf("occam: %zu layers, misfit %.6f %%, chi-squared %.6f per reading, roughness %.6f\n",
              smooth.earth.layers(), smooth.rmsPercent, smooth.chiSquaredPerReading,
              smooth.roughness);
  // The earth the readings came from lies within the ranges.
  if (fit.layers.size() != truth.layers()) return 1;
  const std::vector<double> depths = truth.depths();
  for (std::size_t i = 0; i < fit.layers.size(); ++i) {
    const keltra::ValueRange& r = fit.layers[i].resistivityRange;
    if (truth.resistivities[i] < r.low || truth.resistivities[i] > r.high) return 1;
    if (i < depths.size() &&
        (depths[i] < fit.layers[i].bottomRange.low || depths[i] > fit.layers[i].bottomRange.high))
      return 1;
  }
  return 0;
}
