/*
 * Fits a sounding with a few layers and turns the result into three forms: a model for the LYR
 * file, layer values for the JSON, and the plain earth. FitBlocky makes the few-layer fit first
 * and, when there are priors, hands its model to FitWithPriors as the start of a line fit of one
 * sounding. Both paths take the misfit from the exact response, and the depth of investigation
 * from that misfit. The saved model splits layers into thin parts, so a model read back goes
 * through WholeLayers before it is compared or shown.
 */
#include "survey/interpret/blocky_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keltra/depth_of_investigation.h"
#include "keltra/detail/saved_model.h"
#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"

namespace survey {

namespace {

// Written as the foot of the last layer, which has none. LayersOfModel drops it again by position,
// not by its value.
constexpr float kBottomDepth = 99999;

// MORDAX (and the section's contours, which are its) draws a model's resistivity-depth curve
// through the middle of each layer and the geometric mean at each interface, so over a few thick
// layers a contour would cross half-way between an interface and the layer's middle, far from the
// interface. Each layer is saved with thin parts of its own resistivity beside its interfaces, the
// same earth: the curve then turns within half a thin part of each interface. A thin part is 1 %
// of its depth, or a quarter of the layer's log thickness in a thinner layer.
const double kLogThinPart = std::log(1.01);

}  // namespace

// Gives 3n - 2 saved layers for n: two parts each for the first and the last, three for those
// between, and a single one for a uniform earth. With interfaces at 10 and 20, the middle layer's
// parts end at 10.1, 19.80 and 20.
keltra::LayeredModel SavedBlockyModel(const keltra::Earth& model) {
  const std::vector<double>& rho = model.resistivities;
  const std::vector<double> depths = model.depths();
  const std::size_t n = rho.size();
  // The thin part at the top and at the foot of each layer, in log depth.
  auto thinPart = [&](std::size_t layer) {
    if (layer == 0 || layer + 1 == n) return kLogThinPart;  // reaches the surface or no foot
    // The quarter keeps the two thin parts of a layer to half its log thickness at most, so the
    // saved depths still increase. From 10 to 10.1 the log thickness is 0.00995, so each part
    // takes 0.0025 of it and not the full 0.00995.
    return std::min(kLogThinPart, 0.25 * std::log(depths[layer] / depths[layer - 1]));
  };
  std::vector<double> savedRho, savedDepths;
  auto add = [&](double r, double bottom) {
    savedRho.push_back(r);
    savedDepths.push_back(bottom);
  };
  for (std::size_t i = 0; i < n; ++i) {
    const double part = thinPart(i);
    // The first layer has no interface above it, so it gets no thin part at its top.
    if (i > 0) add(rho[i], depths[i - 1] * std::exp(part));
    if (i + 1 < n) {
      add(rho[i], depths[i] * std::exp(-part));
      add(rho[i], depths[i]);
    } else {
      add(rho[i], kBottomDepth);
    }
  }
  keltra::LayeredModel saved;
  saved.layerCount = static_cast<std::int16_t>(savedRho.size());
  for (std::size_t i = 0; i < savedRho.size(); ++i) {
    // The saved model counts its layers from 1, while the vectors here count from 0. LayersOfModel
    // reads with the same shift.
    saved.layerResistivities[i + 1] = static_cast<float>(savedRho[i]);
    saved.layerDepths[i + 1] = static_cast<float>(savedDepths[i]);
  }
  return saved;
}

// Turns the arrays, counted from 1, into a list counted from 0, one entry for each saved part.
// Thin parts stay separate here; WholeLayers joins them.
std::vector<LayerValues> LayersOfModel(const keltra::LayeredModel& model) {
  std::vector<LayerValues> layers;
  for (int i = 1; i <= model.layerCount; ++i) {
    LayerValues layer;
    layer.resistivity = model.layerResistivities[static_cast<std::size_t>(i)];
    if (i < model.layerCount) layer.bottom = model.layerDepths[static_cast<std::size_t>(i)];
    layers.push_back(layer);
  }
  return layers;
}

// Walks down the parts and lets each one either extend the layer above or begin a new one. Parts
// of 50 ending at 10.1, 19.8 and 20 become one layer of 50 with its bottom at 20. Two true
// neighbours of equal resistivity are joined as well, which is why SameLayers puts both of its
// lists through this. The other values of a joined layer are those of its first part.
std::vector<LayerValues> WholeLayers(const std::vector<LayerValues>& parts) {
  auto single = [](double value) { return static_cast<float>(value); };
  std::vector<LayerValues> whole;
  for (const LayerValues& part : parts) {
    // The comparison is in single precision because one side may come from a file and the other
    // from doubles that were never rounded. When the last part, which has no bottom, is joined, it
    // clears the joined layer's bottom too.
    if (!whole.empty() && single(part.resistivity) == single(whole.back().resistivity))
      whole.back().bottom = part.bottom;
    else
      whole.push_back(part);
  }
  return whole;
}

std::vector<LayerValues> WholeLayers(const keltra::LayeredModel& model) {
  return WholeLayers(LayersOfModel(model));
}

// The tolerance is relative to `told`: 100 matches 100.001 but not 100.002. Only the bottoms of
// `saved` are scaled, so a saved 32.8084 ft with a scale of 0.3048 matches a told 10 m.
bool SameLayers(const std::vector<LayerValues>& saved, const std::vector<LayerValues>& told,
                double depthScale) {
  // The file's numbers are single precision written in at most 7 figures.
  auto same = [](double a, double b) { return std::abs(a - b) <= 1e-5 * std::abs(b); };
  const std::vector<LayerValues> a = WholeLayers(saved), b = WholeLayers(told);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The test that both or neither have a bottom must come before the last one, which reads `a`'s
    // bottom after looking only at `b`'s.
    if (!same(a[i].resistivity, b[i].resistivity) ||
        a[i].bottom.has_value() != b[i].bottom.has_value() ||
        (b[i].bottom && !same(*a[i].bottom * depthScale, *b[i].bottom)))
      return false;
  }
  return true;
}

double ExactFewLayerMisfit(std::span<const double> spacings, std::span<const double> apparent,
                           const keltra::Earth& model) {
  return keltra::RmsPercentExact(apparent, keltra::ExactWennerResponse(model, spacings));
}

// Needs at least one spacing, since the smallest and the largest are read without a check. The one
// assumed error is repeated for each spacing.
double WennerDoi(std::span<const double> spacings, const keltra::Earth& model, double rmsPercent) {
  const auto [lowest, highest] = std::minmax_element(spacings.begin(), spacings.end());
  double shallowest = keltra::kShallowestInterface * *lowest;
  // A thin first layer moves the start of the depths up to half its thickness, so that its
  // interface lies inside them. A uniform earth has no thicknesses and keeps the limit from the
  // spacings.
  if (!model.thicknesses.empty()) shallowest = std::min(shallowest, model.thicknesses.front() / 2);
  const keltra::WennerForward forward(spacings);
  const std::vector<double> errors(spacings.size(), keltra::DoiAssumedError(rmsPercent));
  return keltra::DepthOfInvestigation(forward, model, errors, shallowest, 10 * *highest);
}

// Follows WennerDoi, with each reading's half spread in the place of the spacing. The electrodes
// and the errors are filled in one loop, so the two lists stay in step.
double ReadingsDoi(std::span<const keltra::Reading> readings, const keltra::Earth& model,
                   double rmsPercent) {
  std::vector<keltra::Electrodes> electrodes;
  std::vector<double> errors;
  // Infinity and 0 are starting values that the first reading's spread replaces, so the list of
  // readings should not be empty.
  double lowest = std::numeric_limits<double>::infinity(), highest = 0;
  for (const keltra::Reading& r : readings) {
    electrodes.push_back(r.electrodes);
    errors.push_back(r.relativeError > 0 ? r.relativeError : keltra::DoiAssumedError(rmsPercent));
    const double spread = keltra::HalfSpread(r.electrodes);
    lowest = std::min(lowest, spread);
    highest = std::max(highest, spread);
  }
  double shallowest = keltra::kShallowestInterface * lowest;
  if (!model.thicknesses.empty()) shallowest = std::min(shallowest, model.thicknesses.front() / 2);
  const keltra::ArrayForward forward(electrodes);
  return keltra::DepthOfInvestigation(forward, model, errors, shallowest, 10 * highest);
}

// Expects a resistivity range and a prior mark for each layer, and a depth, its range and its mark
// for each layer but the last. The texts put in `unbounded` and `priors` are the very words the
// JSON reader accepts, so a change here must be made there too.
std::vector<LayerValues> LayersOfLineFit(const keltra::LineSoundingResult& fit) {
  std::vector<LayerValues> layers;
  const std::size_t n = fit.model.resistivities.size();
  for (std::size_t i = 0; i < n; ++i) {
    LayerValues layer;
    layer.resistivity = fit.model.resistivities[i];
    const keltra::ValueRange& r = fit.resistivityRanges[i];
    layer.resistivityMin = r.low;
    layer.resistivityMax = r.high;
    if (r.lowAtLimit) layer.unbounded.push_back("resistivity_min");
    if (r.highAtLimit) layer.unbounded.push_back("resistivity_max");
    if (fit.resistivityPrior[i]) layer.priors.push_back("resistivity");
    if (i + 1 < n) {
      const keltra::ValueRange& d = fit.depthRanges[i];
      layer.bottom = fit.depths[i];
      layer.bottomMin = d.low;
      layer.bottomMax = d.high;
      if (d.lowAtLimit) layer.unbounded.push_back("bottom_min");
      if (d.highAtLimit) layer.unbounded.push_back("bottom_max");
      if (fit.depthPrior[i]) layer.priors.push_back("bottom");
    }
    layers.push_back(layer);
  }
  return layers;
}

namespace {

// A sounding's fit with its priors: the line fit of a line of one, from the blocky model. A
// bottom resistivity given by --bottom is held as a prior.
BlockyFit FitWithPriors(std::span<const double> spacings, std::span<const double> apparent,
                        const keltra::Earth& start, const InterpretCommand& command,
                        std::vector<keltra::LinePrior> priors) {
  const keltra::WennerForward forward(spacings);
  const auto [lowest, highest] = std::minmax_element(spacings.begin(), spacings.end());
  // The sounding holds the address of `forward`, which must therefore live until FitLine has
  // returned.
  const keltra::LineSounding sounding{&forward,
                                      {apparent.begin(), apparent.end()},
                                      {},
                                      0,
                                      start,
                                      keltra::kShallowestInterface * *lowest,
                                      keltra::kDeepestInterface * *highest};
  keltra::LineFitOptions options;
  // The held bottom is placed by the layer count of the start model, so that model must already
  // have the layers the priors name. FitBlocky sees to this before it calls.
  options.priors = WithBottomHeld(std::move(priors), start.resistivities.size(), command);
  const keltra::LineFitResult fit = keltra::FitLine(std::span(&sounding, 1), options);
  const keltra::LineSoundingResult& one = fit.soundings.front();
  BlockyFit result;
  result.layers = LayersOfLineFit(one);
  result.model = one.model;
  result.calculated = keltra::ExactWennerResponse(one.model, spacings);
  result.exactRmsPercent = keltra::RmsPercentExact(apparent, result.calculated);
  // No wider misfit is profiled on this path, as the ranges are linearised, so the threshold is
  // the fit's own misfit.
  result.thresholdPercent = result.exactRmsPercent;
  result.saved = SavedBlockyModel(one.model);
  result.doi = WennerDoi(spacings, one.model, result.exactRmsPercent);
  result.linearisedRanges = true;
  return result;
}

}  // namespace

// Indices count from 0. Depth 2 parts layers 2 and 3 and so needs four layers, while resistivity 2
// needs three. An empty list gives 0, which asks for nothing.
std::size_t LayersThePriorsName(const std::vector<keltra::LinePrior>& priors) {
  std::size_t needed = 0;
  for (const keltra::LinePrior& p : priors)
    needed = std::max(needed, p.kind == keltra::PriorKind::kDepth ? p.index + 2 : p.index + 1);
  return needed;
}

// `layers` must be at least 1, as the held value goes to index layers - 1. It is added after the
// priors given and replaces none of them. A lastLayerRho of 0 means no bottom was asked for.
std::vector<keltra::LinePrior> WithBottomHeld(std::vector<keltra::LinePrior> priors,
                                              std::size_t layers, const InterpretCommand& command) {
  if (command.options.lastLayerRho > 0)
    priors.push_back(
        {0, keltra::PriorKind::kResistivity, layers - 1, command.options.lastLayerRho, 0, true});
  return priors;
}

BlockyFit FitBlocky(std::span<const double> spacings, std::span<const double> apparent,
                    const keltra::LayeredModel& smooth, const InterpretCommand& command, int layers,
                    const std::vector<keltra::LinePrior>& priors, bool ranges) {
  const keltra::Earth start = keltra::EarthFromModel(smooth);
  keltra::FewLayerOptions options;
  options.layers = layers;
  options.bottomResistivity = command.options.lastLayerRho;
  // With priors this fit is just a start and the ranges come from FitWithPriors, so profiling them
  // here would be work thrown away.
  options.ranges = ranges && priors.empty();
  keltra::FewLayerResult fit = keltra::FitFewLayers(spacings, apparent, start, options);
  if (!priors.empty()) {
    // The priors' layers must be there; then the fit again with them as terms.
    if (const std::size_t needed = LayersThePriorsName(priors); fit.layers.size() < needed) {
      // The priors' need outweighs the count asked for: with 2 layers asked and a prior on depth
      // 2, the fit is made again with 4. A fit that already has enough layers is kept.
      options.layers = static_cast<int>(needed);
      fit = keltra::FitFewLayers(spacings, apparent, start, options);
    }
    return FitWithPriors(spacings, apparent, fit.model, command, priors);
  }

  BlockyFit result;
  result.layers = LayersOfFit(fit);
  result.thresholdPercent = fit.thresholdPercent;
  // The misfit told is the checking response's, which shares nothing with the fit's grid.
  result.calculated = keltra::ExactWennerResponse(fit.model, spacings);
  result.exactRmsPercent = keltra::RmsPercentExact(apparent, result.calculated);
  result.saved = SavedBlockyModel(fit.model);
  result.model = fit.model;
  result.doi = WennerDoi(spacings, fit.model, result.exactRmsPercent);
  return result;
}

// The counterpart of LayersOfLineFit for a fit without priors, so `priors` stays empty. The last
// layer gets no bottom, whatever the fit holds there.
std::vector<LayerValues> LayersOfFit(const keltra::FewLayerResult& fit) {
  std::vector<LayerValues> layers;
  for (std::size_t i = 0; i < fit.layers.size(); ++i) {
    const keltra::FittedLayer& l = fit.layers[i];
    LayerValues layer;
    layer.resistivity = l.resistivity;
    layer.resistivityMin = l.resistivityRange.low;
    layer.resistivityMax = l.resistivityRange.high;
    if (l.resistivityRange.lowAtLimit) layer.unbounded.push_back("resistivity_min");
    if (l.resistivityRange.highAtLimit) layer.unbounded.push_back("resistivity_max");
    if (i + 1 < fit.layers.size()) {
      layer.bottom = l.bottom;
      layer.bottomMin = l.bottomRange.low;
      layer.bottomMax = l.bottomRange.high;
      if (l.bottomRange.lowAtLimit) layer.unbounded.push_back("bottom_min");
      if (l.bottomRange.highAtLimit) layer.unbounded.push_back("bottom_max");
    }
    layers.push_back(layer);
  }
  return layers;
}

// Ranges and marks are dropped. The depths are paired with the resistivities by order alone, so
// only the last layer may lack a bottom: a gap higher up would shift the later depths by one
// layer.
keltra::Earth ModelOfLayers(const std::vector<LayerValues>& layers) {
  std::vector<double> resistivities, depths;
  for (const LayerValues& layer : layers) {
    resistivities.push_back(layer.resistivity);
    if (layer.bottom) depths.push_back(*layer.bottom);
  }
  return keltra::Earth::FromDepths(resistivities, depths);
}

}  // namespace survey
