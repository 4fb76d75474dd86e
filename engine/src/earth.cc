/*
 * Converts a layered earth between the thicknesses it stores and the depths of its interfaces, and
 * checks its shape and values. FromDepths checks the count and order of the depths but not the
 * resistivities' values, and depths() checks nothing; CheckEarth covers both lists.
 */
#include "keltra/earth.h"

#include <cmath>
#include <string>

#include "checks.h"
#include "keltra/engine_error.h"

namespace keltra {

std::vector<double> Earth::depths() const {
  std::vector<double> result;
  double depth = 0;
  // A running sum: thicknesses 2, 3 and 5 give depths 2, 5 and 10.
  for (double thickness : thicknesses) result.push_back(depth += thickness);
  return result;
}

Earth Earth::FromDepths(std::vector<double> resistivities, std::span<const double> depths) {
  // An empty list is tested on its own so that the message below does not take 1 from a size of 0,
  // which would wrap.
  if (resistivities.empty() || depths.size() + 1 != resistivities.size())
    throw EngineError(EngineFailure::kInvalidInput,
                      "an earth of " + std::to_string(resistivities.size()) +
                          " resistivities needs " +
                          std::to_string(resistivities.empty() ? 0 : resistivities.size() - 1) +
                          " interface depths, not " + std::to_string(depths.size()));
  Earth earth{std::move(resistivities), {}};
  double above = 0;
  for (std::size_t i = 0; i < depths.size(); ++i) {
    // With above starting at 0, one test covers both rules: the first depth must be positive and
    // each later one strictly deeper. Depths 2, 5, 5 fail at index 2. The negated comparison also
    // refuses NaN.
    if (!(depths[i] > above) || !std::isfinite(depths[i]))
      ThrowBadValue("depths", i, depths[i],
                    i == 0 ? "must be a positive number" : "must lie below the interface above");
    earth.thicknesses.push_back(depths[i] - above);
    above = depths[i];
  }
  return earth;
}

void CheckEarth(const Earth& earth, std::string_view argument) {
  const std::string name(argument);
  if (earth.resistivities.empty())
    throw EngineError(EngineFailure::kInvalidInput, name + " has no layer");
  // Must precede the loops, which check values only and would pass lists that do not match. The
  // size less 1 cannot wrap, as an empty earth has been refused above.
  if (earth.thicknesses.size() + 1 != earth.resistivities.size())
    throw EngineError(EngineFailure::kInvalidInput,
                      name + " of " + std::to_string(earth.resistivities.size()) +
                          " layers needs " + std::to_string(earth.resistivities.size() - 1) +
                          " thicknesses, not " + std::to_string(earth.thicknesses.size()));
  for (std::size_t i = 0; i < earth.resistivities.size(); ++i)
    if (!(earth.resistivities[i] > 0) || !std::isfinite(earth.resistivities[i]))
      ThrowNotPositive(name + ".resistivities", i, earth.resistivities[i]);
  for (std::size_t i = 0; i < earth.thicknesses.size(); ++i)
    if (!(earth.thicknesses[i] > 0) || !std::isfinite(earth.thicknesses[i]))
      ThrowNotPositive(name + ".thicknesses", i, earth.thicknesses[i]);
}

}  // namespace keltra
