#include "survey/interpret/interpretation_json.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "survey/files/host_files.h"

namespace survey {

namespace {

using Json = nlohmann::json;

[[noreturn]] void Refuse(std::size_t index, const std::string& what) {
  throw InterpretationJsonError("sounding " + std::to_string(index + 1) + " of the JSON: " + what);
}

std::string TextMember(const Json& object, const char* name, std::size_t index) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return "";
  if (!it->is_string()) Refuse(index, std::string("\"") + name + "\" is not a text");
  return it->get<std::string>();
}

std::optional<double> NumberMember(const Json& object, const char* name, std::size_t index) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_number()) Refuse(index, std::string("\"") + name + "\" is not a number");
  const double value = it->get<double>();
  if (!std::isfinite(value)) Refuse(index, std::string("\"") + name + "\" is not finite");
  return value;
}

std::optional<double> PositiveMember(const Json& object, const char* name, std::size_t index) {
  const std::optional<double> value = NumberMember(object, name, index);
  if (value && !(*value > 0))
    Refuse(index, std::string("\"") + name + "\" is not positive: " + object[name].dump());
  return value;
}

LayerValues Layer(const Json& object, std::size_t index) {
  if (!object.is_object()) Refuse(index, "a layer is not an object");
  LayerValues layer;
  const std::optional<double> rho = PositiveMember(object, "resistivity", index);
  if (!rho) Refuse(index, "a layer has no \"resistivity\"");
  layer.resistivity = *rho;
  layer.resistivityMin = PositiveMember(object, "resistivity_min", index);
  layer.resistivityMax = PositiveMember(object, "resistivity_max", index);
  layer.bottom = PositiveMember(object, "bottom", index);
  layer.bottomMin = PositiveMember(object, "bottom_min", index);
  layer.bottomMax = PositiveMember(object, "bottom_max", index);
  if (const auto unbounded = object.find("unbounded");
      unbounded != object.end() && !unbounded->is_null()) {
    if (!unbounded->is_array()) Refuse(index, "\"unbounded\" is not a list");
    for (const Json& side : *unbounded) {
      if (!side.is_string()) Refuse(index, "\"unbounded\" holds what is not a text");
      layer.unbounded.push_back(side.get<std::string>());
    }
  }
  if (const auto priors = object.find("priors"); priors != object.end() && !priors->is_null()) {
    if (!priors->is_array()) Refuse(index, "\"priors\" is not a list");
    for (const Json& value : *priors) {
      if (!value.is_string()) Refuse(index, "\"priors\" holds what is not a text");
      layer.priors.push_back(value.get<std::string>());
    }
  }
  return layer;
}

InterpretedOptions Options(const Json& object, std::size_t index) {
  if (!object.is_object()) Refuse(index, "\"options\" is not an object");
  InterpretedOptions options;
  if (const auto layers = object.find("layers"); layers != object.end() && !layers->is_null()) {
    if (layers->is_string() && layers->get<std::string>() == "auto")
      options.layers = "auto";
    else if (layers->is_number_unsigned() && layers->get<unsigned>() >= 1 &&
             layers->get<unsigned>() <= 100)
      options.layers = std::to_string(layers->get<unsigned>());
    else
      Refuse(index, "\"layers\" of the options is neither \"auto\" nor a count");
  }
  options.layersPerCycle = PositiveMember(object, "layers_per_cycle", index);
  options.shift = PositiveMember(object, "shift", index);
  options.bottom = PositiveMember(object, "bottom", index);
  if (const auto metres = object.find("metres"); metres != object.end() && !metres->is_null()) {
    if (!metres->is_boolean()) Refuse(index, "\"metres\" is not true or false");
    options.metres = metres->get<bool>();
  }
  options.lateral = PositiveMember(object, "lateral", index);
  return options;
}

}  // namespace

std::vector<InterpretedSounding> ParseInterpretationJson(std::string_view text) {
  Json document;
  try {
    document = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& error) {
    // nlohmann's own words name the byte: "parse error at line 3, column 7: ...".
    std::string what = error.what();
    const std::size_t at = what.find("parse error");
    throw InterpretationJsonError("not JSON: " +
                                  (at == std::string::npos ? what : what.substr(at)));
  }
  if (!document.is_array()) throw InterpretationJsonError("the JSON is not an array of soundings");
  std::vector<InterpretedSounding> soundings;
  for (std::size_t i = 0; i < document.size(); ++i) {
    const Json& object = document[i];
    if (!object.is_object()) Refuse(i, "not an object");
    InterpretedSounding s;
    s.file = TextMember(object, "file", i);
    if (s.file.empty()) Refuse(i, "no \"file\"");
    s.title = TextMember(object, "title", i);
    s.method = TextMember(object, "method", i);
    s.status = TextMember(object, "status", i);
    s.message = TextMember(object, "message", i);
    if (const std::optional<double> points = NumberMember(object, "points", i)) {
      if (*points < 0 || *points != std::floor(*points) || *points > 1e6)
        Refuse(i, "\"points\" is not a count");
      s.points = static_cast<int>(*points);
    }
    s.rmsPercent = NumberMember(object, "rms_percent", i);
    s.exactRmsPercent = NumberMember(object, "exact_rms_percent", i);
    s.doiMetres = PositiveMember(object, "doi_m", i);
    s.ranges = TextMember(object, "ranges", i);
    if (const auto layers = object.find("layers"); layers != object.end() && !layers->is_null()) {
      if (!layers->is_array()) Refuse(i, "\"layers\" is not a list");
      for (const Json& layer : *layers) s.layers.push_back(Layer(layer, i));
    }
    if (const auto options = object.find("options"); options != object.end() && !options->is_null())
      s.options = Options(*options, i);
    soundings.push_back(std::move(s));
  }
  return soundings;
}

std::vector<InterpretedSounding> ReadInterpretationJson(const std::string& path) {
  std::string text;
  try {
    text = ReadHostFile(path, kMaxInterpretationJsonBytes);
  } catch (const SurveyError& e) {
    if (e.kind() != FailureKind::kTooLarge) throw;
    throw InterpretationJsonError("larger than " +
                                  std::to_string(kMaxInterpretationJsonBytes >> 20) +
                                  " MB, more than interpret writes for any survey");
  }
  return ParseInterpretationJson(text);
}

}  // namespace survey
