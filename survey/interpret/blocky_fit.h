#pragma once

// keltra-survey's blocky method: the few-layer fit of a sounding's field points with the exact
// response, started from its smooth interpretation, and the model it saves.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "keltra/sounding.h"
#include "survey/interpret/interpret_options.h"

namespace survey {

/// One layer as the JSON tells it: ranges only from the blocky method, no bottom for the last.
struct LayerValues {
  double resistivity = 0;
  std::optional<double> resistivityMin, resistivityMax;
  std::optional<double> bottom, bottomMin, bottomMax;
  /// The sides of the ranges that reached the limit of the search ("resistivity_max", ...).
  std::vector<std::string> unbounded;
};

/// The layers of a model as saved (its last depth, 99999, is no depth).
std::vector<LayerValues> LayersOfModel(const kelsub::LayeredModel& model);

struct BlockyFit {
  std::vector<LayerValues> layers;
  double exactRmsPercent = 0;  // the model's exact response against the points
  kelsub::LayeredModel saved;  // the LYR file's model: each layer with thin parts at its interfaces
};

/// Fits the points (spacings and apparent resistivities, in the unit the LYR file gets) from the
/// smooth model, with the command's --layers and --bottom. Throws keltra::EngineError with the
/// reason in words.
BlockyFit FitBlocky(std::span<const double> spacings, std::span<const double> apparent,
                    const kelsub::LayeredModel& smooth, const InterpretCommand& command);

}  // namespace survey
