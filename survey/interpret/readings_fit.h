#pragma once

// The blocky and occam methods over readings of any array, each reading with its own electrodes
// and weighted by its error where the file gives one: the engine's fits, the misfit checked by
// its exact response, the status they earn and the model the LYR file saves.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "keltra/array_sounding.h"
#include "keltra/detail/sounding.h"
#include "keltra/earth.h"
#include "keltra/line_fit.h"
#include "keltra/reading.h"
#include "survey/interpret/blocky_fit.h"
#include "survey/interpret/interpret_options.h"

namespace survey {

enum class Status;

struct ReadingsFit {
  std::vector<LayerValues> layers;  // blocky: with ranges; occam: its many layers
  keltra::LayeredModel saved;       // the LYR file's model
  double rmsPercent = 0;            // the model's exact response against the readings
  /// With errors: chi-squared per reading of the model, and the blocky ranges' threshold in it;
  /// without, the threshold in RMS per cent.
  std::optional<double> chiSquaredPerReading, rangeThresholdChiSquared, rangeThresholdPercent;
  std::vector<double> calculated;  // the model's exact response at each reading
  Status status;
  std::string message;  // what to check; empty when ok
  /// The ranges are the linearised ones of a fit with priors, not profiled.
  bool linearisedRanges = false;
};

/// The exact apparent resistivity of `earth` at each of `electrodes` (any array).
std::vector<double> ExactResponseAt(const keltra::Earth& earth,
                                    std::span<const keltra::Electrodes> electrodes);

/// Fits `readings` of `array` by the command's method (blocky or occam). Without errors a
/// misfit above 5 % is `check`; with errors a chi-squared far above its degrees of freedom
/// (errors understated, or no layered earth), and for occam a target not reached, are. Blocky
/// with `priors` (their sounding 0, values in the electrodes' unit) is fitted again with them as
/// terms, at least with the layers they name, and its ranges are that fit's linearised ones.
/// Throws keltra::EngineError with the reason in words.
ReadingsFit FitReadings(std::span<const keltra::Reading> readings, keltra::ArrayKind array,
                        const InterpretCommand& command,
                        const std::vector<keltra::LinePrior>& priors = {});

}  // namespace survey
