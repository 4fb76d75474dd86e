#include "survey/json_report.h"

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
          {"unbounded", layer.unbounded}};
}

}  // namespace

std::string FormatJson(std::span<const SoundingResult> results) {
  json soundings = json::array();
  for (const SoundingResult& r : results) {
    // A sounding that failed after its interpretation (its save) still has its figures.
    const bool interpreted = r.layers > 0;
    json layers = json::array();
    if (interpreted)
      for (const LayerValues& layer : r.layerValues) layers.push_back(LayerJson(layer));
    soundings.push_back(
        {{"file", r.file},
         {"title", r.title},
         {"method", MethodText(r.method)},
         {"status", StatusText(r.status)},
         {"message", r.message},
         {"points", r.points > 0 ? json(r.points) : json(nullptr)},
         {"rms_percent", interpreted ? json(r.rmsPercent) : json(nullptr)},
         {"exact_rms_percent", interpreted ? json(r.exactRmsPercent) : json(nullptr)},
         {"layers", layers}});
  }
  // Texts from files need not be UTF-8: bytes that are not are replaced, not refused.
  return soundings.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace survey
