/*
 * Turns the results of a run into the text of one JSON array. FormatJson makes the options object
 * once from the command and puts it into the object of each sounding, beside the layer and reading
 * objects that the helpers build. What a sounding lacks is written as null or an empty array, so
 * its object has the same keys whether or not it could be interpreted. The ordered JSON type keeps
 * the keys in the order they are written here.
 */
#include "survey/interpret/json_report.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace survey {

namespace {

using json = nlohmann::ordered_json;

json Optional(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

json LayerJson(const LayerValues& layer) {
  return {{"resistivity", layer.resistivity},
          {"resistivity_min", Optional(layer.resistivityMin)},
          {"resistivity_max", Optional(layer.resistivityMax)},
          {"bottom", Optional(layer.bottom)},
          {"bottom_min", Optional(layer.bottomMin)},
          {"bottom_max", Optional(layer.bottomMax)},
          {"unbounded", layer.unbounded},
          {"priors", layer.priors}};
}

// A float option as the decimal it was typed as (0.3, not 0.30000001192092896).
json Typed(float value) {
  // Seven significant digits drop the tail a float gains when widened to double: 0.3f prints as
  // "0.3", and strtod gives the double nearest to that. Sign, digits, point and exponent take at
  // most 13 characters, well within the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return std::strtod(text, nullptr);
}

// The options of the run, so that a reader of the models can tell how they were made.
json OptionsJson(const InterpretCommand& command) {
  const keltra::InterpretationOptions& o = command.options;
  // Stays null for the smooth method; otherwise a positive count is written as a number and
  // anything else as the string "auto".
  json layers = nullptr;
  if (command.method != Method::kSmooth)
    layers = command.layers > 0 ? json(command.layers) : "auto";
  json options = {{"layers", layers},
                  {"layers_per_cycle", Typed(o.layersPerCycle)},
                  {"shift", o.shiftFactor > 0 ? Typed(o.shiftFactor) : json(nullptr)},
                  {"bottom", o.lastLayerRho > 0 ? Typed(o.lastLayerRho) : json(nullptr)},
                  {"metres", command.metres}};
  // These three keys are left out, not null, where they do not apply.
  if (command.method == Method::kOccam) options["target_percent"] = command.targetPercent;
  if (command.method == Method::kLine) options["lateral"] = command.lateral;
  if (!command.priorPath.empty()) options["prior"] = command.priorPath;
  return options;
}

json ReadingJson(const ReadingFit& r) {
  return {{"spacing", r.spacing},
          {"segment", Optional(r.segment)},
          {"rho_a", r.observed},
          {"calculated", r.calculated},
          {"residual_percent", r.residualPercent},
          {"error_percent", Optional(r.errorPercent)}};
}

}  // namespace

std::string FormatJson(std::span<const SoundingResult> results, const InterpretCommand& command) {
  const json options = OptionsJson(command);
  json soundings = json::array();
  for (const SoundingResult& r : results) {
    // A sounding that failed after its interpretation (its save) still has its figures.
    const bool interpreted = r.layers > 0;
    // Without a layer count both stay empty arrays, even if the result holds some values already.
    json layers = json::array(), readings = json::array();
    if (interpreted) {
      for (const LayerValues& layer : r.layerValues) layers.push_back(LayerJson(layer));
      for (const ReadingFit& reading : r.readings) readings.push_back(ReadingJson(reading));
    }
    // The points hang on their own count and not on `interpreted`, so a sounding whose fit failed
    // after it was read can still tell how many readings it had, with null for its misfits.
    soundings.push_back(
        {{"file", r.file},
         {"title", r.title},
         {"method", MethodText(r.method)},
         {"status", StatusText(r.status)},
         {"message", r.message},
         {"points", r.points > 0 ? json(r.points) : json(nullptr)},
         {"rms_percent", interpreted ? json(r.rmsPercent) : json(nullptr)},
         {"exact_rms_percent", interpreted ? json(r.exactRmsPercent) : json(nullptr)},
         {"layers", layers},
         {"options", options},
         {"chi2", interpreted ? Optional(r.chiSquaredPerReading) : json(nullptr)},
         {"array", r.array},
         {"range_threshold_chi2",
          interpreted ? Optional(r.rangeThresholdChiSquared) : json(nullptr)},
         {"range_threshold_percent",
          interpreted ? Optional(r.rangeThresholdPercent) : json(nullptr)},
         {"readings", readings},
         {"x", Optional(r.x)},
         {"y", Optional(r.y)},
         {"elevation", Optional(r.elevation)},
         {"date", r.date.empty() ? json(nullptr) : json(r.date)},
         {"doi_m", interpreted && r.doiMetres ? json(*r.doiMetres) : json(nullptr)},
         {"ranges", interpreted && !r.ranges.empty() ? json(r.ranges) : json(nullptr)}});
  }
  // Texts from files need not be UTF-8: bytes that are not are replaced, not refused.
  return soundings.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace survey
