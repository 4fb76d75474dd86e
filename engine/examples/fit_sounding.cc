// A sounding fitted with few layers and the exact response, and how far each value may move
// while the misfit stays within the threshold.
#include <cmath>
#include <cstdio>
#include <vector>

#include "keltra/engine.h"
#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"

int main() {
  // Readings over sand (300 ohm-m, 3 m) on clay (30 ohm-m, 17 m) on bedrock (3000 ohm-m), at 20
  // spacings from 1 to 300 m, with 2 % of scatter that repeats.
  const keltra::Earth truth{{300, 30, 3000}, {3, 17}};
  std::vector<double> spacings;
  for (int i = 0; i < 20; ++i) spacings.push_back(std::pow(300.0, i / 19.0));
  std::vector<double> readings = keltra::ExactWennerResponse(truth, spacings);
  for (std::size_t i = 0; i < readings.size(); ++i)
    readings[i] *= 1 + 0.02 * std::sin(2.4 * static_cast<double>(i));

  // The fit starts from the smooth interpretation, as keltra-survey's blocky method does.
  keltra::Curve field;
  field.spacings.assign(spacings.begin(), spacings.end());
  field.resistivities.assign(readings.begin(), readings.end());
  const keltra::Earth smooth = keltra::Interpret(keltra::Digitize(field).curve).earth;
  const keltra::FewLayerResult fit = keltra::FitFewLayers(spacings, readings, smooth);

  std::printf("%zu layers, misfit %.4f %%, ranges within %.4f %%\n", fit.layers.size(),
              fit.rmsPercent, fit.thresholdPercent);
  for (const keltra::FittedLayer& layer : fit.layers) {
    std::printf("rho %.6g (%.6g%s .. %.6g%s)", layer.resistivity, layer.resistivityRange.low,
                layer.resistivityRange.lowAtLimit ? " or less" : "", layer.resistivityRange.high,
                layer.resistivityRange.highAtLimit ? " or more" : "");
    if (&layer != &fit.layers.back())
      std::printf("  bottom %.6g (%.6g .. %.6g)", layer.bottom, layer.bottomRange.low,
                  layer.bottomRange.high);
    std::printf("\n");
  }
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
