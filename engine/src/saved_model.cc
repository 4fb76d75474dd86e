/*
 * Converts between a LayeredModel, whose one-based arrays hold the depth of each layer's bottom,
 * and an Earth, whose zero-based vectors hold thicknesses. The last layer has no thickness, so an
 * Earth has one thickness fewer than resistivities.
 */
#include "keltra/detail/saved_model.h"

#include <algorithm>
#include <string>

#include "keltra/engine_error.h"

namespace keltra {

Earth EarthFromModel(const LayeredModel& model) {
  Earth earth;
  double above = 0;
  const int n = std::min<int>(model.layerCount, kMaxPoints);
  for (int i = 1; i <= n; ++i) {
    earth.resistivities.push_back(model.layerResistivities[static_cast<std::size_t>(i)]);
    if (i < n) {
      const double depth = model.layerDepths[static_cast<std::size_t>(i)];
      // For four layers with bottoms at 2, 5 and 9 this gives thicknesses 2, 3 and 4.
      earth.thicknesses.push_back(depth - above);
      above = depth;
    }
  }
  return earth;
}

LayeredModel ModelOfEarth(const Earth& earth) {
  CheckEarth(earth);
  if (earth.layers() > static_cast<std::size_t>(kMaxPoints))
    throw EngineError(EngineFailure::kInvalidInput, "a model file holds at most 45 layers, not " +
                                                        std::to_string(earth.layers()));
  LayeredModel model;
  model.layerCount = static_cast<std::int16_t>(earth.layers());
  const std::vector<double> depths = earth.depths();
  for (std::size_t i = 0; i < earth.layers(); ++i) {
    model.layerResistivities[i + 1] = static_cast<float>(earth.resistivities[i]);
    // The last layer has no entry in depths, so its slot takes kBottomLayerDepth.
    model.layerDepths[i + 1] =
        i < depths.size() ? static_cast<float>(depths[i]) : kBottomLayerDepth;
  }
  return model;
}

}  // namespace keltra
