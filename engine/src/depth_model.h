#pragma once

// The fits' own form of a layered earth: the depths of its interfaces, whose logarithms they fit.
// Private to the engine; its callers give and get keltra::Earth.

#include <vector>

#include "keltra/earth.h"

namespace keltra {

/// Layers from the top: the resistivity of each and the depth of each interface (one fewer).
struct DepthModel {
  std::vector<double> resistivities;
  std::vector<double> depths;
};

/// The same earth with thicknesses; no checks (the fits keep their interfaces apart).
inline Earth EarthOfDepths(const DepthModel& model) {
  Earth earth{model.resistivities, {}};
  double above = 0;
  for (double depth : model.depths) {
    earth.thicknesses.push_back(depth - above);
    above = depth;
  }
  return earth;
}

inline DepthModel DepthsOfEarth(const Earth& earth) {
  return {earth.resistivities, earth.depths()};
}

}  // namespace keltra
