/*
 * Fits one sounding's readings and judges the result. Whichever method the command picks, the
 * engine's model is copied into the layers to report and the model to save, and its misfit is
 * computed afresh from the exact response before a status is given. Priors take the blocky way
 * through two fits: a few-layer fit supplies the start, and a line fit of that single sounding
 * adds the priors. Readings with errors are judged by chi-squared, others by RMS per cent.
 */
#include "survey/interpret/readings_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "keltra/array_response.h"
#include "keltra/engine_error.h"
#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"
#include "keltra/line_fit.h"
#include "keltra/occam_fit.h"
#include "survey/interpret/sounding_interpretation.h"

namespace survey {

std::vector<double> ExactResponseAt(const keltra::Earth& earth,
                                    std::span<const keltra::Electrodes> electrodes) {
  return keltra::ApparentResistivities(earth, electrodes);
}

namespace {

// Stands in the saved model as the depth of the last layer, which has no bottom.
constexpr float kBottomDepth = 99999;

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The misfits are the exact response's, which shares nothing with the fits' grid.
void CheckAgainstExact(std::span<const keltra::Reading> readings, const keltra::Earth& earth,
                       ReadingsFit& fit) {
  std::vector<keltra::Electrodes> electrodes;
  std::vector<double> observed;
  for (const keltra::Reading& r : readings) {
    electrodes.push_back(r.electrodes);
    observed.push_back(r.apparentResistivity);
  }
  fit.calculated = ExactResponseAt(earth, electrodes);
  fit.rmsPercent = keltra::RmsPercentExact(observed, fit.calculated);
  // Without errors chiSquaredPerReading stays empty, and the fits below go by that to choose how
  // to judge and what to say.
  if (!keltra::HaveErrors(readings)) return;
  double sum = 0;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    // The logarithm weighs a reading too high by some factor the same as one too low by it.
    // Observed 110 against calculated 100 with an error of 0.05 gives z = 0.0953 / 0.05, about
    // 1.9, and adds about 3.6 to the sum.
    const double z = std::log(observed[i] / fit.calculated[i]) / readings[i].relativeError;
    sum += z * z;
  }
  fit.chiSquaredPerReading = sum / static_cast<double>(readings.size());
}

// The fit with priors: the line fit of a line of one, from the blocky model, each reading with
// its own electrodes and error. A bottom resistivity given by --bottom is held as a prior.
ReadingsFit FitReadingsWithPriors(std::span<const keltra::Reading> readings,
                                  const keltra::Earth& start, const InterpretCommand& command,
                                  std::vector<keltra::LinePrior> priors) {
  std::vector<keltra::Electrodes> electrodes;
  std::vector<double> observed, errors;
  double nearest = 0, widest = 0;
  for (const keltra::Reading& r : readings) {
    electrodes.push_back(r.electrodes);
    observed.push_back(r.apparentResistivity);
    if (r.relativeError > 0) errors.push_back(r.relativeError);
    const double spread = keltra::HalfSpread(r.electrodes);
    // Zero means no reading seen yet; without that case the minimum would stay at 0.
    nearest = nearest == 0 ? spread : std::min(nearest, spread);
    widest = std::max(widest, spread);
  }
  // Errors are used for all readings or for none: the list goes by position, and a single gap
  // would shift the later errors onto the wrong readings.
  if (errors.size() != readings.size()) errors.clear();
  const keltra::ArrayForward forward(electrodes);
  // The depths an interface may take follow from the spreads: the upper limit from the smallest,
  // the lower from the widest. The sounding holds a pointer to `forward`, which must therefore
  // outlive the fit.
  const keltra::LineSounding sounding{&forward,
                                      observed,
                                      errors,
                                      0,
                                      start,
                                      keltra::kShallowestInterface * nearest,
                                      keltra::kDeepestInterface * widest};
  keltra::LineFitOptions options;
  options.priors = WithBottomHeld(std::move(priors), start.resistivities.size(), command);
  const keltra::LineFitResult line = keltra::FitLine(std::span(&sounding, 1), options);
  const keltra::LineSoundingResult& one = line.soundings.front();
  ReadingsFit result;
  result.layers = LayersOfLineFit(one);
  result.saved = SavedBlockyModel(one.model);
  result.linearisedRanges = true;
  CheckAgainstExact(readings, one.model, result);
  if (result.chiSquaredPerReading) {
    result.status = Status::kOk;
    // Chi-squared goes with the square of the misfit, so 4 means misfits of about twice the stated
    // errors. Exactly 4 still passes.
    if (*result.chiSquaredPerReading > 4) {
      result.status = Status::kCheck;
      result.message = "chi-squared per reading " + Figure(*result.chiSquaredPerReading) +
                       " is far above 1 with the priors held: the errors are understated, or "
                       "the priors disagree with the readings";
    }
  } else {
    // The exact response's misfit serves for both figures JudgeFit takes.
    result.status = JudgeFit(result.rmsPercent, result.rmsPercent, result.message);
  }
  return result;
}

ReadingsFit FitBlockyReadings(std::span<const keltra::Reading> readings,
                              const InterpretCommand& command,
                              const std::vector<keltra::LinePrior>& priors) {
  keltra::FewLayerOptions options;
  options.layers = command.layers;
  options.bottomResistivity = command.options.lastLayerRho;
  // With priors this fit is only a starting model, and its ranges would be thrown away.
  options.ranges = priors.empty();
  keltra::FewLayerResult fit = keltra::FitFewLayers(readings, options);
  if (!priors.empty()) {
    // The priors' layers must be there; then the fit again with them as terms.
    if (const std::size_t needed = LayersThePriorsName(priors); fit.layers.size() < needed) {
      options.layers = static_cast<int>(needed);
      fit = keltra::FitFewLayers(readings, options);
    }
    return FitReadingsWithPriors(readings, fit.model, command, priors);
  }
  ReadingsFit result;
  result.layers = LayersOfFit(fit);
  result.saved = SavedBlockyModel(fit.model);
  CheckAgainstExact(readings, fit.model, result);
  // The threshold is stored in the unit the fit was judged in, so only one of the two threshold
  // fields is set. The message reads the chi-squared that CheckAgainstExact has stored, so that
  // call must come first.
  if (fit.weighted) {
    result.rangeThresholdChiSquared = fit.thresholdChiSquaredPerReading;
    result.status = Status::kOk;
    if (fit.errorsUnderstated) {
      result.status = Status::kCheck;
      result.message = "chi-squared per reading " + Figure(*result.chiSquaredPerReading) +
                       " is far above 1: the errors are understated or the earth is not "
                       "layered; the ranges are widened by it";
    }
  } else {
    result.rangeThresholdPercent = fit.thresholdPercent;
    result.status = JudgeFit(result.rmsPercent, result.rmsPercent, result.message);
  }
  return result;
}

// Builds the layers and the saved model side by side from the engine's smooth model. The bottom of
// layer i is depths[i], and the last layer has none, so depths is not read for it.
ReadingsFit FitOccamReadings(std::span<const keltra::Reading> readings,
                             const InterpretCommand& command) {
  keltra::OccamOptions options;
  options.targetRmsPercent = command.targetPercent;
  const keltra::OccamResult occam = keltra::FitOccam(readings, options);
  ReadingsFit result;
  const std::size_t n = occam.earth.resistivities.size();
  result.saved.layerCount = static_cast<std::int16_t>(n);
  for (std::size_t i = 0; i < n; ++i) {
    LayerValues layer;
    layer.resistivity = occam.earth.resistivities[i];
    if (i + 1 < n) layer.bottom = occam.depths[i];
    result.layers.push_back(layer);
    // The saved arrays are filled from index 1: the first layer goes to slot 1 and slot 0 is left
    // alone.
    result.saved.layerResistivities[i + 1] = static_cast<float>(layer.resistivity);
    result.saved.layerDepths[i + 1] =
        i + 1 < n ? static_cast<float>(occam.depths[i]) : kBottomDepth;
  }
  CheckAgainstExact(readings, occam.earth, result);
  result.status = Status::kOk;
  // A missed target is `check` whatever the misfit. The message gives the figure the readings were
  // judged by: chi-squared with errors, RMS per cent without.
  if (!occam.targetReached) {
    result.status = Status::kCheck;
    result.message = result.chiSquaredPerReading
                         ? "occam did not reach chi-squared per reading 1: the best it found is " +
                               Figure(*result.chiSquaredPerReading)
                         : "occam did not reach its target misfit of " +
                               Figure(command.targetPercent) + " %: the best it found is " +
                               Figure(result.rmsPercent) + " %";
  } else if (!result.chiSquaredPerReading) {
    // Reaching the target is not enough without errors: the command may have set a loose one, so
    // the misfit is judged as for a blocky fit. With errors the status stays ok.
    std::string message;
    result.status = JudgeFit(result.rmsPercent, result.rmsPercent, message);
    result.message = message;
  }
  return result;
}

}  // namespace

// The array's kind is left unnamed because each reading brings its own electrodes. Priors go to
// the blocky fit alone; occam does not receive them.
ReadingsFit FitReadings(std::span<const keltra::Reading> readings, keltra::ArrayKind,
                        const InterpretCommand& command,
                        const std::vector<keltra::LinePrior>& priors) {
  return command.method == Method::kOccam ? FitOccamReadings(readings, command)
                                          : FitBlockyReadings(readings, command, priors);
}

}  // namespace survey
