#include "survey/interpret/blocky_fit.h"

#include <algorithm>
#include <cmath>

#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"

namespace survey {

namespace {

constexpr float kBottomDepth = 99999;

// MORDAX (and the section's contours, which are its) draws a model's resistivity-depth curve
// through the middle of each layer and the geometric mean at each interface, so over a few thick
// layers a contour would cross half-way between an interface and the layer's middle, far from the
// interface. Each layer is saved with thin parts of its own resistivity beside its interfaces, the
// same earth: the curve then turns within half a thin part of each interface. A thin part is 1 %
// of its depth, or a quarter of the layer's log thickness in a thinner layer.
const double kLogThinPart = std::log(1.01);

kelsub::LayeredModel SavedModel(const keltra::FewLayerModel& model) {
  const std::vector<double>& rho = model.resistivities;
  const std::vector<double>& depths = model.depths;
  const std::size_t n = rho.size();
  // The thin part at the top and at the foot of each layer, in log depth.
  auto thinPart = [&](std::size_t layer) {
    if (layer == 0 || layer + 1 == n) return kLogThinPart;  // reaches the surface or no foot
    return std::min(kLogThinPart, 0.25 * std::log(depths[layer] / depths[layer - 1]));
  };
  std::vector<double> savedRho, savedDepths;
  auto add = [&](double r, double bottom) {
    savedRho.push_back(r);
    savedDepths.push_back(bottom);
  };
  for (std::size_t i = 0; i < n; ++i) {
    const double part = thinPart(i);
    if (i > 0) add(rho[i], depths[i - 1] * std::exp(part));
    if (i + 1 < n) {
      add(rho[i], depths[i] * std::exp(-part));
      add(rho[i], depths[i]);
    } else {
      add(rho[i], kBottomDepth);
    }
  }
  kelsub::LayeredModel saved;
  saved.layerCount = static_cast<std::int16_t>(savedRho.size());
  for (std::size_t i = 0; i < savedRho.size(); ++i) {
    saved.layerResistivities[i + 1] = static_cast<float>(savedRho[i]);
    saved.layerDepths[i + 1] = static_cast<float>(savedDepths[i]);
  }
  return saved;
}

}  // namespace

std::vector<LayerValues> LayersOfModel(const kelsub::LayeredModel& model) {
  std::vector<LayerValues> layers;
  for (int i = 1; i <= model.layerCount; ++i) {
    LayerValues layer;
    layer.resistivity = model.layerResistivities[static_cast<std::size_t>(i)];
    if (i < model.layerCount) layer.bottom = model.layerDepths[static_cast<std::size_t>(i)];
    layers.push_back(layer);
  }
  return layers;
}

BlockyFit FitBlocky(std::span<const double> spacings, std::span<const double> apparent,
                    const kelsub::LayeredModel& smooth, const InterpretCommand& command) {
  keltra::FewLayerModel start;
  for (int i = 1; i <= smooth.layerCount; ++i) {
    start.resistivities.push_back(smooth.layerResistivities[static_cast<std::size_t>(i)]);
    if (i < smooth.layerCount)
      start.depths.push_back(smooth.layerDepths[static_cast<std::size_t>(i)]);
  }
  keltra::FewLayerOptions options;
  options.layers = command.layers;
  options.bottomResistivity = command.options.lastLayerRho;
  const keltra::FewLayerResult fit = keltra::FitFewLayers(spacings, apparent, start, options);

  BlockyFit result;
  for (std::size_t i = 0; i < fit.layers.size(); ++i) {
    const keltra::FittedLayer& l = fit.layers[i];
    LayerValues layer;
    layer.resistivity = l.resistivity;
    layer.resistivityMin = l.resistivityRange.low;
    layer.resistivityMax = l.resistivityRange.high;
    if (l.resistivityRange.lowAtLimit) layer.unbounded.push_back("resistivity_min");
    if (l.resistivityRange.highAtLimit) layer.unbounded.push_back("resistivity_max");
    if (i + 1 < fit.layers.size()) {
      layer.bottom = l.bottom;
      layer.bottomMin = l.bottomRange.low;
      layer.bottomMax = l.bottomRange.high;
      if (l.bottomRange.lowAtLimit) layer.unbounded.push_back("bottom_min");
      if (l.bottomRange.highAtLimit) layer.unbounded.push_back("bottom_max");
    }
    result.layers.push_back(layer);
  }
  // The misfit told is the checking response's, which shares nothing with the fit's grid.
  LayeredEarth earth;
  earth.resistivities = fit.model.resistivities;
  double above = 0;
  for (double depth : fit.model.depths) {
    earth.thicknesses.push_back(depth - above);
    above = depth;
  }
  result.exactRmsPercent = RmsPercentExact(apparent, ExactWennerResponse(earth, spacings));
  result.saved = SavedModel(fit.model);
  return result;
}

}  // namespace survey
