#pragma once

// A horizontally layered earth as every part of the engine states it.

#include <cstddef>
#include <vector>

namespace keltra {

/// Layers from the top, counted from 0: the resistivity of each (ohm-m) and the thickness of
/// each but the last, which is the half-space. Thicknesses are in the unit of the spacings or
/// electrode positions the earth is used with.
struct Earth {
  std::vector<double> resistivities;
  std::vector<double> thicknesses;

  std::size_t layers() const { return resistivities.size(); }
};

}  // namespace keltra
