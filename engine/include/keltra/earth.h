#pragma once

// A horizontally layered earth as every part of the engine states it.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "keltra/export.h"

namespace keltra {

/// Layers from the top, counted from 0: the resistivity of each (ohm-m) and the thickness of
/// each but the last, which is the half-space. Thicknesses are in the unit of the spacings or
/// electrode positions the earth is used with.
struct Earth {
  std::vector<double> resistivities;
  std::vector<double> thicknesses;

  std::size_t layers() const { return resistivities.size(); }

  /// The depth of each interface below the surface, one fewer than the layers: the running sums
  /// of the thicknesses.
  KELTRA_ENGINE_EXPORT std::vector<double> depths() const;

  /// The earth whose interfaces lie at `depths` below the surface (one fewer than
  /// `resistivities`, increasing). Throws EngineError kInvalidInput naming the interface and its
  /// depth otherwise.
  KELTRA_ENGINE_EXPORT static Earth FromDepths(std::vector<double> resistivities,
                                               std::span<const double> depths);
};

/// Throws EngineError unless `earth` is one: kInvalidInput for no layer or a count of thicknesses
/// other than one fewer than the resistivities, kNotPositive for a resistivity or thickness that
/// is not a positive finite number. The words name `argument` (the caller's name for the earth),
/// the layer and the value: "earth.thicknesses[1] = -2: must be a positive number".
KELTRA_ENGINE_EXPORT void CheckEarth(const Earth& earth, std::string_view argument = "earth");

}  // namespace keltra
