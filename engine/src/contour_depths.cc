/*
 * Finds the depths at which the resistivity curve of a layered earth passes given contour values.
 * Input in double precision is checked, narrowed to float and laid into records counted from 1,
 * which FindContourDepths sweeps; the crossings go back out as a plain vector. The checks come
 * before the curve is built, since the curve code works on fixed arrays.
 */
#include "keltra/contour_depths.h"

#include <array>
#include <cmath>
#include <string>

#include "checks.h"
#include "keltra/detail/arithmetic.h"
#include "keltra/detail/contour_curve.h"
#include "keltra/detail/contour_values.h"
#include "keltra/detail/sounding.h"
#include "keltra/engine_error.h"

namespace keltra {

std::vector<double> DefaultContourValues() {
  const ContourValues presets = PresetContourValues();
  return {presets.values.begin() + 1, presets.values.begin() + 1 + presets.count};
}

std::vector<ContourCrossing> ContourCrossings(const Earth& earth, std::span<const double> values) {
  CheckEarth(earth);
  const std::size_t layers = earth.layers();
  if (layers > static_cast<std::size_t>(kMaxContourLayers))
    throw EngineError(EngineFailure::kInvalidInput,
                      "an earth of " + std::to_string(layers) + " layers: at most " +
                          std::to_string(kMaxContourLayers) + " are taken");
  if (values.size() > static_cast<std::size_t>(kMaxContourValueCount))
    throw EngineError(EngineFailure::kInvalidInput,
                      std::to_string(values.size()) + " contour values: at most " +
                          std::to_string(kMaxContourValueCount) + " are taken");
  ContourValues contours;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto value = static_cast<float>(values[i]);
    // The narrowed value is tested but the caller's own is reported: 1e-60 becomes 0 as a float
    // and is refused here.
    if (!(value > 0) || !std::isfinite(value)) ThrowNotPositive("values", i, values[i]);
    // FindContourDepths moves through the values one position at a time, up on a rising segment
    // and down on a falling one, so they must not decrease. Equal neighbours pass.
    if (i > 0 && values[i] < values[i - 1])
      ThrowBadValue("values", i, values[i], "is smaller than the value before it");
    contours.values[i + 1] = value;
  }
  contours.count = static_cast<std::int16_t>(values.size());
  std::vector<ContourCrossing> result;
  // Comes after the checks, so bad values are refused even for an earth without an interface.
  if (layers == 1 || values.empty()) return result;

  // The record MORDAX reads: depths to each layer's bottom from position 1.
  std::array<float, kMaxCurveLayers + 1> depths{}, resistivities{};
  const std::vector<double> interfaces = earth.depths();
  for (std::size_t i = 0; i < layers; ++i) {
    resistivities[i + 1] = static_cast<float>(earth.resistivities[i]);
    // There is one interface fewer than layers, so the bottom layer gets a marker instead of a
    // read past the end of interfaces.
    depths[i + 1] = i + 1 < layers ? static_cast<float>(interfaces[i]) : kBottomLayerDepth;
    // Tested again after narrowing: 10 and 10.0000001 are distinct doubles but the same float.
    if (i + 1 < layers &&
        (!std::isnormal(depths[i + 1]) || (i > 0 && !(depths[i + 1] > depths[i]))))
      ThrowBadValue("earth.depths()", i, interfaces[i],
                    "leaves the single-precision range or does not lie below the one above");
  }
  ResistivityCurve curve;
  const int count = static_cast<int>(layers);
  if (count == 2) {
    // One interface: the ends half a decade either side of it.
    const float d = depths[1];
    // BuildResistivityCurve places its ends by the distance to a neighbouring interface, which two
    // layers lack. With an interface at 10 m between 10 and 1000 ohm-m the points are (3.16, 10),
    // (10, 100) and (31.6, 1000), and the value 30 is crossed at about 5.48 m.
    curve.depths[1] = d / std::sqrt(10.0f);
    curve.depths[2] = d;
    curve.depths[3] = d * std::sqrt(10.0f);
    curve.resistivities[1] = resistivities[1];
    curve.resistivities[2] = GeometricMean(resistivities[1], resistivities[2]);
    curve.resistivities[3] = resistivities[2];
    curve.pointCount = 3;
    if (!std::isnormal(curve.depths[1]) || !std::isfinite(curve.depths[3]))
      ThrowBadValue("earth.depths()", 0, interfaces[0], "leaves the single-precision range");
  } else {
    // BuildResistivityCurve gives up only on a wrong layer count; the other problems have to be
    // caught before it runs.
    if (UsableModel(depths, resistivities, count) != ModelProblem::kUsable)
      throw EngineError(EngineFailure::kInvalidInput,
                        "the earth's depths leave the single-precision range");
    BuildResistivityCurve(depths, resistivities, count, curve);
  }
  ContourDepths found;
  FindContourDepths(curve, contours, found);
  for (int i = 1; i <= found.count; ++i)
    result.push_back(
        {found.depths[static_cast<std::size_t>(i)], found.values[static_cast<std::size_t>(i)]});
  return result;
}

}  // namespace keltra
