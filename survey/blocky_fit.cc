/*
 * Refines a smooth many-layer model into one of few layers, with a range for each value, and
 * prepares the form in which it is saved. The smooth model's layers are the fit's start; the
 * fitted model then feeds the reported layers, a misfit computed separately, and the saved copy.
 * LayeredModel's arrays are read and written from index 1, while the fit's vectors start at 0.
 */
#include "survey/blocky_fit.h"

#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"

namespace survey {

namespace {

// Written as the depth of the last layer, which has no interface below it.
constexpr float kBottomDepth = 99999;

// MORDAX and the section take no model of fewer than 3 layers: a two-layer model is saved with
// its half-space split at twice the interface's depth, the two parts of one resistivity, which
// is the same earth.
constexpr double kSplitDepthFactor = 2.0;

// Resistivities 100 and 10 with an interface at 5 are saved as 100, 10, 10 with depths 5, 10 and
// kBottomDepth. Models of other sizes keep their layers.
kelsub::LayeredModel SavedModel(const keltra::FewLayerModel& model) {
  std::vector<double> rho = model.resistivities, depths = model.depths;
  if (rho.size() == 2) {
    rho.push_back(rho.back());
    depths.push_back(depths.back() * kSplitDepthFactor);
  }
  kelsub::LayeredModel saved;
  saved.layerCount = static_cast<std::int16_t>(rho.size());
  for (std::size_t i = 0; i < rho.size(); ++i) {
    saved.layerResistivities[i + 1] = static_cast<float>(rho[i]);
    saved.layerDepths[i + 1] = i < depths.size() ? static_cast<float>(depths[i]) : kBottomDepth;
  }
  return saved;
}

}  // namespace

std::vector<LayerValues> LayersOfModel(const kelsub::LayeredModel& model) {
  std::vector<LayerValues> layers;
  for (int i = 1; i <= model.layerCount; ++i) {
    LayerValues layer;
    layer.resistivity = model.layerResistivities[static_cast<std::size_t>(i)];
    // The last layer is the half-space, so its bottom is left unset.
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
    // A range end that met the search's limit is listed by name, as the earth may go further than
    // the number says.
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
  // Depths count from the surface, thicknesses from the interface above: depths 5 and 12 give 5
  // and 7.
  double above = 0;
  for (double depth : fit.model.depths) {
    earth.thicknesses.push_back(depth - above);
    above = depth;
  }
  result.exactRmsPercent = RmsPercentExact(apparent, ExactWennerResponse(earth, spacings));
  // Only the saved copy gets the split, so a two-layer fit still reports two layers.
  result.saved = SavedModel(fit.model);
  return result;
}

}  // namespace survey
