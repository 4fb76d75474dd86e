#pragma once

// keltra-survey's blocky method: the few-layer fit of a sounding's field points with the exact
// response, started from its smooth interpretation, and the model it saves.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "keltra/detail/sounding.h"
#include "keltra/earth.h"
#include "keltra/few_layer_fit.h"
#include "keltra/line_fit.h"
#include "survey/interpret/interpret_options.h"

namespace survey {

/// One layer as the JSON tells it: ranges only from the blocky method, no bottom for the last.
struct LayerValues {
  double resistivity = 0;
  std::optional<double> resistivityMin, resistivityMax;
  std::optional<double> bottom, bottomMin, bottomMax;
  /// The sides of the ranges that reached the limit of the search ("resistivity_max", ...).
  std::vector<std::string> unbounded;
  /// The values that carried a prior ("resistivity", "bottom"); "fixed" ones were held.
  std::vector<std::string> priors;
};

/// The layers of a model as saved (its last depth, 99999, is no depth).
std::vector<LayerValues> LayersOfModel(const keltra::LayeredModel& model);

/// The layers of a LYR file's model with the parts of one layer joined again: the blocky method
/// saves each layer as parts of its one resistivity (thin ones beside its interfaces), written
/// from one single-precision value, so neighbours are parts of one layer exactly when their
/// resistivities are equal in single precision. A joined layer's bottom is its last part's;
/// the last layer has none.
std::vector<LayerValues> WholeLayers(const std::vector<LayerValues>& parts);
std::vector<LayerValues> WholeLayers(const keltra::LayeredModel& model);

/// Whether two models are one (a LYR file's and interpret's JSON's): as many whole layers, each
/// resistivity and bottom the same to the file's single precision and rounding, the bottoms of
/// `saved` times `depthScale` (the file's feet as metres).
bool SameLayers(const std::vector<LayerValues>& saved, const std::vector<LayerValues>& told,
                double depthScale = 1);

struct BlockyFit {
  std::vector<LayerValues> layers;
  double exactRmsPercent = 0;      // the model's exact response against the points
  double thresholdPercent = 0;     // the misfit the ranges allow
  std::vector<double> calculated;  // the model's exact response at each point
  keltra::LayeredModel saved;  // the LYR file's model: each layer with thin parts at its interfaces
  keltra::Earth model;         // the fitted values themselves
  double doi = 0;              // the depth of investigation, in the spacings' unit
  bool linearisedRanges = false;  // priors: ranges of the fit with its priors, linearised
};

/// The layers of a few-layer fit with their ranges, as the JSON tells them.
std::vector<LayerValues> LayersOfFit(const keltra::FewLayerResult& fit);

/// The LYR file's model of a few-layer model: each layer with thin parts at its interfaces, so
/// that MORDAX's contours of it cross at the interfaces.
keltra::LayeredModel SavedBlockyModel(const keltra::Earth& model);

/// Fits the points (spacings and apparent resistivities, in the unit the LYR file gets) from the
/// smooth model, with `layers` (0 chooses the count) and the command's --bottom. With `priors`
/// (their sounding 0, values in the spacings' unit) the fit is made again with them as terms,
/// at least with the layers they name, and the ranges are that fit's linearised ones. Without
/// `ranges` none is profiled (each is its value): a start of the line method, whose ranges are
/// its own. Throws keltra::EngineError with the reason in words.
BlockyFit FitBlocky(std::span<const double> spacings, std::span<const double> apparent,
                    const keltra::LayeredModel& smooth, const InterpretCommand& command, int layers,
                    const std::vector<keltra::LinePrior>& priors = {}, bool ranges = true);

/// The fewest layers that hold every one of `priors` (a depth N needs N + 1 layers).
std::size_t LayersThePriorsName(const std::vector<keltra::LinePrior>& priors);

/// The priors of a one-sounding fit of `layers` layers, with the command's --bottom held as one.
std::vector<keltra::LinePrior> WithBottomHeld(std::vector<keltra::LinePrior> priors,
                                              std::size_t layers, const InterpretCommand& command);

/// The layers of a line or prior fit's sounding as the JSON tells them.
std::vector<LayerValues> LayersOfLineFit(const keltra::LineSoundingResult& fit);

/// The exact misfit (percent) of `model` at the points: the checking response, which shares
/// nothing with the fit's grid.
double ExactFewLayerMisfit(std::span<const double> spacings, std::span<const double> apparent,
                           const keltra::Earth& model);

/// The depth of investigation of `model` for Wenner readings at `spacings` without errors (the
/// fit's misfit, at least 3 %, stands in), in the spacings' unit.
double WennerDoi(std::span<const double> spacings, const keltra::Earth& model, double rmsPercent);

/// The same for readings of any array, each with its own error (or, without, the fit's misfit,
/// at least 3 %), in the electrodes' unit.
double ReadingsDoi(std::span<const keltra::Reading> readings, const keltra::Earth& model,
                   double rmsPercent);

/// The model of the layers as the JSON tells them.
keltra::Earth ModelOfLayers(const std::vector<LayerValues>& layers);

}  // namespace survey
