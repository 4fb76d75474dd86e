#include "survey/section/section_loading.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>

#include "keltra/detail/arithmetic.h"
#include "keltra/detail/ascii.h"
#include "keltra/detail/saved_model.h"
#include "keltra/detail/sounding_names.h"
#include "keltra/engine_error.h"
#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"
#include "survey/files/survey_directory.h"
#include "survey/files/text_encoding.h"
#include "survey/interpret/readings_fit.h"
#include "survey/interpret/sounding_checks.h"
#include "survey/interpret/sounding_interpretation.h"

namespace survey {

using keltra::EarthFromModel;
using keltra::ExactWennerResponse;
using keltra::RmsPercentExact;

namespace {

// The section's depths are double: the factor exactly, not KELTRA's single-precision one.
constexpr double kMetresPerFoot = keltra::kMetresPerFootExact;

std::string ProblemText(keltra::ModelProblem problem) {
  switch (problem) {
    case keltra::ModelProblem::kTooFewLayers: return "MORDAX takes no model of fewer than 3 layers";
    case keltra::ModelProblem::kTooManyLayers:
      return "MORDAX takes no model of more than 50 layers";
    case keltra::ModelProblem::kBadValues:
      return "its depths do not increase or a value is not positive";
    case keltra::ModelProblem::kDepthsOutOfRange:
      return "a depth lies so far from the next that its depth curve leaves the range of the "
             "numbers";
    case keltra::ModelProblem::kUsable: break;
  }
  return "";
}

// The crossings of the model's resistivity-depth curve, as MORDAX finds them.
std::vector<SectionColumn::Crossing> Crossings(std::span<const float> depths,
                                               std::span<const float> rhos, int count,
                                               const keltra::ContourValues& contours) {
  keltra::ResistivityCurve curve;
  keltra::BuildResistivityCurve(depths, rhos, count, curve);
  keltra::ContourDepths found;
  keltra::FindContourDepths(curve, contours, found);
  std::vector<SectionColumn::Crossing> crossings;
  for (int k = 1; k <= found.count; ++k) {
    const float depth = found.depths[static_cast<std::size_t>(k)];
    // The curve's segment that holds the crossing tells its direction.
    int i = 1;
    while (i + 1 < curve.pointCount && curve.depths[static_cast<std::size_t>(i + 1)] < depth) ++i;
    const bool rising = curve.resistivities[static_cast<std::size_t>(i + 1)] >
                        curve.resistivities[static_cast<std::size_t>(i)];
    crossings.push_back({depth, found.values[static_cast<std::size_t>(k)], rising});
  }
  return crossings;
}

// A newer sounding than its model: a warning, true.
bool WarnWhenNewer(const SurveyFiles& files, const std::string& name, const SoundingFile& modelFile,
                   std::vector<std::string>& messages) {
  // Newer by more than a copy's or a FAT disk's 2 s can blur: `cp -r` of a whole survey gives
  // its files the times of the copying, in whatever order it takes them.
  if (name.empty() ||
      files.modified(name) <= files.modified(modelFile.fileName) + std::chrono::seconds(2))
    return false;
  messages.push_back(modelFile.fileName + " is drawn, but " + name +
                     " is newer: interpret the survey again");
  return true;
}

// The same of a sounding file of any array: the median depth of investigation of its widest
// reading (half the spacing of a Wenner one, as of an FLD file), its exact misfit, and with
// errors chi-squared per reading far above 1 is `check`.
void CheckAgainstArraySounding(const SurveyFiles& files, const SoundingFile& sounding,
                               const SoundingFile& modelFile, const keltra::LayeredModel& model,
                               keltra::LengthUnit unit, SectionColumn& column,
                               std::vector<std::string>& messages) {
  ArrayFile array;
  try {
    array = ReadArrayFile(files, sounding, unit == keltra::LengthUnit::kMetres);
  } catch (const SoundingFailure& failure) {
    messages.push_back(modelFile.fileName + " is drawn, but its sounding " + sounding.fileName +
                       " now fails (" + failure.what() + ")");
    return;
  }
  WarnWhenNewer(files, sounding.fileName, modelFile, messages);
  const keltra::ArraySounding& s = array.sounding;
  std::vector<keltra::Electrodes> electrodes;
  std::vector<double> observed;
  double deepest = 0;
  for (const keltra::ArrayReading& r : s.readings) {
    electrodes.push_back(r.electrodes);
    observed.push_back(r.apparentResistivity);
    deepest = std::max(deepest, s.array == keltra::ArrayKind::kWenner
                                    ? keltra::ArraySpacing(s.array, r.electrodes) / 2
                                    : keltra::MedianDepthOfInvestigation(r.electrodes));
  }
  column.visibleDepth = deepest;
  column.medianDepth = s.array != keltra::ArrayKind::kWenner;
  std::vector<double> calculated;
  try {
    calculated = ExactResponseAt(keltra::EarthFromModel(model), electrodes);
  } catch (const keltra::EngineError& error) {
    messages.push_back(modelFile.fileName + " is drawn without its misfit: " + error.what());
    return;
  }
  const double rms = keltra::RmsPercentExact(observed, calculated);
  column.exactRmsPercent = rms;
  if (s.hasErrors()) {
    double sum = 0;
    for (std::size_t i = 0; i < observed.size(); ++i) {
      const double z = std::log(observed[i] / calculated[i]) / *s.readings[i].relativeError;
      sum += z * z;
    }
    const double n = static_cast<double>(observed.size());
    column.check = sum / n > 1 + 4 * std::sqrt(2 / n);
  } else {
    std::string why;
    column.check = JudgeFit(rms, rms, why) != Status::kOk;
  }
}

// What the model's sounding says of it: how deep it sees, the misfits and the status; a
// warning when the sounding is newer than the model, fails now or is not there.
void CheckAgainstSounding(const SurveyFiles& files, const std::vector<SoundingFile>& soundings,
                          const SoundingFile& modelFile, const keltra::LayeredModel& model,
                          keltra::LengthUnit unit, SectionColumn& column,
                          std::vector<std::string>& messages) {
  const auto sounding =
      std::find_if(soundings.begin(), soundings.end(),
                   [&](const SoundingFile& s) { return s.baseName == modelFile.baseName; });
  if (sounding == soundings.end()) {
    messages.push_back(
        modelFile.fileName +
        " is drawn without its misfit: it has no sounding (FLD or DGT file, or one of any array)");
    return;
  }
  if (sounding->anyArray) {
    CheckAgainstArraySounding(files, *sounding, modelFile, model, unit, column, messages);
    return;
  }
  PreparedSounding prepared;
  try {
    // A model in metres of a sounding in feet was interpreted after the conversion.
    PrepareSounding(files, *sounding, unit == keltra::LengthUnit::kMetres, prepared);
  } catch (const SoundingFailure& failure) {
    messages.push_back(modelFile.fileName + " is drawn, but its sounding " + sounding->fileName +
                       " now fails (" + failure.what() + ")");
    return;
  }
  // The field file of a digitized sounding counts too: a DGT of an FLD measured again is stale.
  for (const std::string& name : {sounding->fileName, sounding->fieldFileName})
    if (WarnWhenNewer(files, name, modelFile, messages)) break;
  const keltra::Sounding& s = prepared.sounding;
  if (s.pointCount > 0) column.visibleDepth = s.digitizedSpacings[s.pointCount] / 2.0;
  double exact = 0;
  if (model.layerCount == s.pointCount) {
    exact = ExactMisfit(s, model);
  } else {
    // Not a layer for each digitized point: a few-layer model fitted to the field points, judged
    // on them, as interpret judged it.
    try {
      const FieldPoints points =
          PointsToFit(files, *sounding, unit == keltra::LengthUnit::kMetres, s);
      exact = RmsPercentExact(points.resistivities,
                              ExactWennerResponse(EarthFromModel(model), points.spacings));
      if (!points.spacings.empty()) column.visibleDepth = points.spacings.back() / 2.0;
    } catch (const SoundingFailure& failure) {
      messages.push_back(modelFile.fileName + " is drawn, but its sounding " + sounding->fileName +
                         " now fails (" + failure.what() + ")");
      return;
    }
  }
  column.exactRmsPercent = exact;
  std::string why;
  column.check = JudgeFit(FilterMisfit(s, model).value_or(exact), exact, why) != Status::kOk;
  // As interpret's row: a smooth model of the first 45 of more points is `check`.
  if (prepared.pointsInFile > keltra::kMaxPoints && model.layerCount == s.pointCount)
    column.check = true;
}

// A value at the few-layer fit's limit is only as far as the search went; a model of fewer whole
// layers (neighbours of one resistivity joined) than it has parts is the blocky method's.
void MarkUnresolvedAndFewLayers(SectionColumn& column) {
  column.unresolved.clear();
  std::size_t whole = 0;
  for (std::size_t i = 0; i < column.resistivities.size(); ++i) {
    const double rho = column.resistivities[i];
    column.unresolved.push_back(rho >= keltra::kMaxResistivity * (1 - 1e-6) ||
                                rho <= keltra::kMinResistivity * (1 + 1e-6));
    if (i == 0 || rho != column.resistivities[i - 1]) ++whole;
  }
  constexpr std::size_t kMostFewLayers = 8;
  column.fewLayers = whole <= kMostFewLayers && whole < column.resistivities.size();
}

// The soundings without a model to draw, each a column marked failed with why: it fails now, or
// was never interpreted. Without a position on a positioned line it has no place.
void AddFailedSoundings(const SurveyFiles& files, const std::vector<SoundingFile>& soundings,
                        const std::optional<std::map<std::string, double>>& positions,
                        Section& section) {
  for (const SoundingFile& sounding : soundings) {
    const bool modelled =
        std::any_of(section.columns.begin(), section.columns.end(), [&](const SectionColumn& c) {
          return keltra::AsciiUpper(c.fileName.substr(0, c.fileName.rfind('.'))) ==
                 sounding.baseName;
        });
    if (modelled) continue;
    SectionColumn column;
    column.number = sounding.number;
    column.fileName = sounding.fileName;
    column.failed = true;
    if (positions) {
      auto found = positions->find(sounding.number);
      if (found == positions->end()) found = positions->find(sounding.baseName);
      if (found == positions->end()) continue;
      column.distance = found->second;
    }
    PreparedSounding prepared;
    try {
      if (sounding.anyArray)
        ReadArrayFile(files, sounding, false);
      else
        PrepareSounding(files, sounding, false, prepared);
      column.failure = "not interpreted (no model)";
    } catch (const SoundingFailure& failure) {
      column.failure = failure.what();
    }
    section.columns.push_back(std::move(column));
  }
}

}  // namespace

Section LoadSection(const SurveyFiles& files, const std::string& directoryName,
                    const keltra::ContourValues& contours,
                    const std::optional<std::map<std::string, double>>& positions,
                    std::vector<std::string>& messages) {
  Section section;
  section.title = directoryName;
  section.positioned = positions.has_value();
  const std::vector<SoundingFile> soundings = FindSoundings(files, directoryName);
  std::vector<keltra::LengthUnit> units;
  for (const SoundingFile& file : FindLayeredModels(files, directoryName)) {
    auto leaveOut = [&](const std::string& why) {
      messages.push_back("left out " + file.fileName + ": " + why);
    };
    keltra::LayeredModelAsRead model;
    keltra::LayeredModelFileHeader header;
    try {
      header = ReadLayeredModelFile(files, file.fileName, model);
    } catch (const SurveyError& e) {
      leaveOut(ErrorInWords(e));
      continue;
    }
    // The depths' unit in any of its usual words: feet taken for metres would stand 3.3 times
    // too deep.
    const std::optional<keltra::LengthUnit> unit = UnitOfLine(header.unit);
    if (!unit) {
      leaveOut("its unit line " + QuotedFileLine(header.unit) + " is neither feet nor metres");
      continue;
    }
    const std::span<const float> depths(model.layerDepths), rhos(model.layerResistivities);
    const int count = model.layerCount;
    if (header.layerCountInFile != count) {
      leaveOut("MORDAX takes no model of " + std::to_string(header.layerCountInFile) + " layers");
      continue;
    }
    // The reader gives an infinity for a number beyond single precision; the bottom layer's
    // depth is never used.
    const auto beyond = [](float v) { return std::isinf(v); };
    if (count > 0 && count < static_cast<int>(depths.size()) &&
        (std::any_of(depths.begin() + 1, depths.begin() + count, beyond) ||
         std::any_of(rhos.begin() + 1, rhos.begin() + count + 1, beyond))) {
      leaveOut("a depth or resistivity is beyond the range of the numbers a model holds (3.4E+38)");
      continue;
    }
    if (const keltra::ModelProblem problem = keltra::UsableModel(depths, rhos, count);
        problem != keltra::ModelProblem::kUsable) {
      leaveOut(ProblemText(problem));
      continue;
    }
    SectionColumn column;
    column.number = file.number;
    column.fileName = file.fileName;
    if (positions) {
      auto found = positions->find(file.number);
      if (found == positions->end()) found = positions->find(file.baseName);
      if (found == positions->end()) {
        leaveOut("no position for sounding " + file.number);
        continue;
      }
      column.distance = found->second;
    } else {
      column.distance = static_cast<double>(section.columns.size());
    }
    try {
      column.crossings = Crossings(depths, rhos, count, contours);
    } catch (const keltra::EngineError& e) {
      leaveOut(EngineFailureInWords(e));
      continue;
    }
    for (int i = 1; i <= count; ++i) {
      column.resistivities.push_back(rhos[static_cast<std::size_t>(i)]);
      if (i < count) column.depths.push_back(depths[static_cast<std::size_t>(i)]);
    }
    MarkUnresolvedAndFewLayers(column);
    if (count <= keltra::kMaxPoints) {  // a model KELTRA's record holds
      keltra::LayeredModel asSaved;
      asSaved.layerCount = static_cast<std::int16_t>(count);
      for (std::size_t i = 1; i <= static_cast<std::size_t>(count); ++i) {
        asSaved.layerDepths[i] = depths[i];
        asSaved.layerResistivities[i] = rhos[i];
      }
      CheckAgainstSounding(files, soundings, file, asSaved, *unit, column, messages);
    }
    section.columns.push_back(std::move(column));
    units.push_back(*unit);
  }
  // One unit for the depth axis: the models' own when they agree, else metres.
  const bool allFeet =
      !units.empty() && std::all_of(units.begin(), units.end(), [](keltra::LengthUnit u) {
        return u == keltra::LengthUnit::kFeet;
      });
  const bool someFeet = std::any_of(units.begin(), units.end(), [](keltra::LengthUnit u) {
    return u == keltra::LengthUnit::kFeet;
  });
  section.depthUnit = allFeet ? DepthUnit::kFeet : DepthUnit::kMetres;
  if (someFeet && !allFeet) {
    messages.push_back("the models' units differ: depths in feet are drawn in metres");
    for (std::size_t j = 0; j < section.columns.size(); ++j) {
      if (units[j] != keltra::LengthUnit::kFeet) continue;
      SectionColumn& c = section.columns[j];
      for (double& d : c.depths) d *= kMetresPerFoot;
      for (auto& crossing : c.crossings) crossing.depth *= kMetresPerFoot;
      c.visibleDepth *= kMetresPerFoot;
    }
  }
  AddFailedSoundings(files, soundings, positions, section);
  if (!positions) {
    std::stable_sort(section.columns.begin(), section.columns.end(),
                     [](const SectionColumn& a, const SectionColumn& b) {
                       return SoundingNumberBefore(a.number, b.number);
                     });
    for (std::size_t j = 0; j < section.columns.size(); ++j)
      section.columns[j].distance = static_cast<double>(j);
  }
  if (positions) {
    std::stable_sort(
        section.columns.begin(), section.columns.end(),
        [](const SectionColumn& a, const SectionColumn& b) { return a.distance < b.distance; });
    for (std::size_t j = 1; j < section.columns.size(); ++j) {
      if (section.columns[j].distance != section.columns[j - 1].distance) continue;
      char distance[32];
      std::snprintf(distance, sizeof distance, "%g", section.columns[j].distance);
      messages.push_back("soundings " + section.columns[j - 1].number + " and " +
                         section.columns[j].number + " stand at one distance (" + distance +
                         " m): drawn side by side");
    }
  }
  return section;
}

}  // namespace survey
