#pragma once

// The earth as the LYR file's record holds it (depths to each layer's bottom, counted from 1, the
// bottom layer's written as 99999, single precision) and back.

#include "keltra/detail/sounding.h"
#include "keltra/earth.h"

namespace keltra {

/// The earth a saved model stands for: thicknesses from the running depths; the bottom layer's
/// depth (99999) is not a depth. Values are taken as they stand, unchecked (CheckEarth checks).
Earth EarthFromModel(const LayeredModel& model);

/// The record of `earth` as a file saves it: its depths() and resistivities in single precision,
/// the bottom layer at kBottomLayerDepth. Throws EngineError kInvalidInput for an earth that is
/// none (CheckEarth) or has more than kMaxPoints layers.
LayeredModel ModelOfEarth(const Earth& earth);

}  // namespace keltra
