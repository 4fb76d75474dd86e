#include "survey/interpret/sounding_interpretation.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "keltra/detail/arithmetic.h"
#include "keltra/detail/resistivity_transform.h"
#include "keltra/detail/saved_model.h"
#include "keltra/detail/sounding_engine.h"
#include "keltra/detail/sounding_names.h"
#include "keltra/detail/sounding_text.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/engine_error.h"
#include "keltra/exact_response.h"
#include "survey/files/text_encoding.h"
#include "survey/interpret/sounding_checks.h"

namespace survey {

using keltra::EarthFromModel;
using keltra::ExactWennerResponse;
using keltra::RmsPercentExact;

namespace {

constexpr double kWorseThanFilter = 2.0;  // percentage points
constexpr double kMisfitLimit = 5.0;      // percent

std::string Percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace

std::string_view StatusText(Status status) {
  switch (status) {
    case Status::kOk: return "ok";
    case Status::kCheck: return "check";
    case Status::kFailed: break;
  }
  return "failed";
}

std::string_view MethodText(Method method) {
  switch (method) {
    case Method::kBlocky: return "blocky";
    case Method::kLine: return "line";
    case Method::kSmooth: break;
  }
  return "smooth";
}

std::string ErrorInWords(const SurveyError& error) { return error.words(); }

Status JudgeFit(double rms, double exact, std::string& message) {
  if (!std::isfinite(exact)) {
    message = "the exact response could not be computed";
    return Status::kCheck;
  }
  if (exact > rms + kWorseThanFilter) {
    message = "the exact misfit " + Percent(exact) + " % is more than 2 points worse than " +
              Percent(rms) + " % through the filter";
    return Status::kCheck;
  }
  if (rms > kMisfitLimit) {
    message = "the misfit " + Percent(rms) + " % is above 5 %";
    return Status::kCheck;
  }
  if (exact > kMisfitLimit) {
    message = "the exact misfit " + Percent(exact) + " % is above 5 %";
    return Status::kCheck;
  }
  message.clear();
  return Status::kOk;
}

void PrepareSounding(const SurveyFiles& files, const SoundingFile& file, bool metres,
                     PreparedSounding& prepared) {
  keltra::Sounding& s = prepared.sounding;
  s.kind = file.digitized ? keltra::SoundingKind::kDigitized : keltra::SoundingKind::kField;
  s.fileName = file.baseName + "." + std::string(keltra::KindText(s.kind));
  std::string unitLine;
  try {
    // As KELTRA's loading: a DGT file fills the digitized arrays and the plotted ones with them.
    const std::string text = files.read(file.fileName);
    keltra::SoundingFileHeader header =
        file.digitized
            ? ParseSoundingFile(file.fileName, text, s.digitizedSpacings, s.digitizedResistivities)
            : ParseSoundingFile(file.fileName, text, s.spacings, s.resistivities);
    s.title = header.title;
    s.pointCount = header.pointCount;
    s.resistivityCount = header.pointCount;
    unitLine = header.unit;
    prepared.pointsInFile = header.pointCount;
    if (header.pointCount == keltra::kMaxPoints)
      prepared.pointsInFile = keltra::SoundingPointCount(text);
  } catch (const SurveyError& error) {
    throw SoundingFailure("reading: " + ErrorInWords(error));
  }
  const keltra::LengthUnit unit = UnitOfLineOrFailure(unitLine);
  prepared.unit =
      std::string(unit == keltra::LengthUnit::kFeet ? keltra::kFeetText : keltra::kMetresText);
  if (file.digitized) keltra::PlotDigitizedCurve(s);
  if (s.pointCount == 0) throw SoundingFailure("the file holds no points");
  prepared.notes = TidyFieldPoints(s, unit);
  if (file.digitized) keltra::TakePlottedCurveAsDigitized(s);
  if (metres && unit == keltra::LengthUnit::kFeet) {
    // KELTRA's answer Y to " CONVERT (a) from FEET to METERS ? ".
    keltra::ConvertSpacingsToMetres(s);
    prepared.unit = keltra::kMetresText;
  }
  if (file.digitized) return;
  if (s.pointCount < 3) throw SoundingFailure("fewer than 3 points: a curve needs at least 3");
  try {
    const keltra::DigitizedCurve curve = keltra::DigitizeCurve(s);
    if (curve.samplingRefused || curve.pointCount < 1)
      throw SoundingFailure(
          "the spacings span more than 45 points at 8 a decade (5.5 decades), "
          "more than an interpretation takes");
    keltra::StoreDigitizedCurve(curve, s);
  } catch (const keltra::EngineError& error) {
    throw SoundingFailure("digitizing: " + EngineFailureInWords(error));
  }
}

FieldPoints PointsToFit(const SurveyFiles& files, const SoundingFile& file, bool metres,
                        const keltra::Sounding& digitized) {
  FieldPoints points;
  if (file.fieldFileName.empty()) {
    for (int i = 1; i <= digitized.pointCount; ++i) {
      points.spacings.push_back(digitized.digitizedSpacings[static_cast<std::size_t>(i)]);
      points.resistivities.push_back(digitized.digitizedResistivities[static_cast<std::size_t>(i)]);
    }
    return points;
  }
  // Every field point, not only the 45 a sounding record holds: the fit takes any number.
  std::vector<float> spacings, resistivities;
  std::string unitLine, text;
  try {
    text = files.read(file.fieldFileName);
    keltra::PointArray unusedSpacings{}, unusedResistivities{};
    unitLine = keltra::ReadSoundingText(text, unusedSpacings, unusedResistivities).unit;
    for (const auto& [spacing, resistivity] : keltra::ReadAllSoundingPoints(text)) {
      spacings.push_back(spacing);
      resistivities.push_back(resistivity);
    }
  } catch (const SurveyError& error) {
    throw SoundingFailure("reading " + file.fieldFileName + ": " + ErrorInWords(error));
  } catch (const keltra::EngineError& error) {
    throw SoundingFailure("reading " + file.fieldFileName + ": " +
                          (error.failure() == keltra::EngineFailure::kTextEndsEarly
                               ? ErrorInWords(FileEndsEarlyOf(file.fieldFileName, text, error))
                               : EngineFailureInWords(error)));
  }
  // Read as the sounding itself is: its unit in any of the usual words, its points checked.
  const keltra::LengthUnit unit = UnitOfLineOrFailure(unitLine);
  TidyFieldPoints(spacings, resistivities, unit);
  const bool toMetres = metres && unit == keltra::LengthUnit::kFeet;
  for (std::size_t i = 0; i < spacings.size(); ++i) {
    // KELTRA's conversion, in its single precision.
    points.spacings.push_back(toMetres ? spacings[i] * keltra::kMetresPerFoot : spacings[i]);
    points.resistivities.push_back(resistivities[i]);
  }
  return points;
}

double ExactMisfit(const keltra::Sounding& s, const keltra::LayeredModel& model) {
  std::vector<double> spacings, observed;
  for (int i = 1; i <= s.pointCount; ++i) {
    spacings.push_back(s.digitizedSpacings[i]);
    observed.push_back(s.digitizedResistivities[i]);
  }
  return RmsPercentExact(observed, ExactWennerResponse(EarthFromModel(model), spacings));
}

std::optional<keltra::PointArray> FilterCurve(const keltra::Sounding& s,
                                              const keltra::LayeredModel& model) {
  const int n = s.pointCount;
  if (n < 1 || n > keltra::kMaxPoints || model.layerCount != n) return std::nullopt;
  keltra::WennerFilter filter;
  keltra::InitWennerFilter(filter);
  keltra::SamplingTables tables;
  keltra::SetUpAbscissae(filter, s.digitizedSpacings[1], n + keltra::kExtraSamples, tables);
  keltra::PointArray thicknesses{}, rhos{}, observed{}, calculated{};
  for (int i = 1; i <= n; ++i) {
    thicknesses[i] = model.layerDepths[i] - (i > 1 ? model.layerDepths[i - 1] : 0.0f);
    rhos[i] = model.layerResistivities[i];
    observed[i] = s.digitizedResistivities[i];
  }
  try {
    keltra::ForwardModel(filter, tables, n, thicknesses, rhos, 0.0f, observed, calculated);
  } catch (const keltra::EngineError&) {
    return std::nullopt;
  }
  return calculated;
}

std::optional<double> FilterMisfit(const keltra::Sounding& s, const keltra::LayeredModel& model) {
  const std::optional<keltra::PointArray> calculated = FilterCurve(s, model);
  if (!calculated) return std::nullopt;
  // The forward model's own figure: its RMS of the same two curves.
  return keltra::RmsPercent(s.digitizedResistivities, *calculated, s.pointCount);
}

void SaveAndJudge(const SurveyFiles& files, const PreparedSounding& prepared,
                  const keltra::LayeredModel& saved, const SoundingFile& file,
                  const InterpretCommand& command, SoundingResult& result) {
  const keltra::Sounding& s = prepared.sounding;
  if (!command.dryRun)
    WriteLayeredModelFile(files, keltra::ReplaceExtension(s.fileName, "LYR"), s.title,
                          prepared.unit, saved);
  result.status = JudgeFit(result.rmsPercent, result.exactRmsPercent, result.message);
  for (auto note = prepared.notes.rbegin(); note != prepared.notes.rend(); ++note)
    result.message = *note + (result.message.empty() ? "" : "; ") + result.message;
  // The few-layer fit of an FLD file has read every point; the smooth one only the first 45.
  const bool everyPointFitted = command.method != Method::kSmooth && !file.fieldFileName.empty();
  if (prepared.pointsInFile > keltra::kMaxPoints && !everyPointFitted) {
    // The rest of the curve is not in the model: the row must not say ok.
    result.message = "read " + std::to_string(keltra::kMaxPoints) + " of " +
                     std::to_string(prepared.pointsInFile) +
                     " points, as many as a sounding holds" + (result.message.empty() ? "" : "; ") +
                     result.message;
    if (result.status == Status::kOk) result.status = Status::kCheck;
  }
}

SoundingResult InterpretSoundingFile(const SurveyFiles& files, const SoundingFile& file,
                                     const InterpretCommand& command,
                                     const std::vector<SoundingPrior>& priors) {
  SoundingResult result;
  result.file = file.fileName;
  result.method = command.method;
  std::string step = "reading:";
  PreparedSounding prepared;
  const keltra::Sounding& s = prepared.sounding;
  try {
    try {
      PrepareSounding(files, file, command.metres, prepared);
    } catch (const SoundingFailure&) {
      result.title = Cp437ToUtf8(s.title);
      throw;
    }
    result.title = Cp437ToUtf8(s.title);
    result.points = s.pointCount;

    step = "interpreting:";
    const keltra::InterpretationResult fit = keltra::InterpretSounding(s, command.options);
    step = "checking:";
    result.exactRmsPercent = ExactMisfit(s, fit.model);
    result.rmsPercent = fit.fieldCurveRms;
    result.passes = fit.smoothedPassEnd == keltra::PassEnd::kNotRun ? 1 : 2;
    keltra::LayeredModel saved = fit.model;
    std::vector<LayerValues> layers = LayersOfModel(fit.model);
    if (command.method == Method::kBlocky) {
      step = "fitting:";
      const FieldPoints points = PointsToFit(files, file, command.metres, s);
      // The row counts the points fitted, also when the fit refuses them.
      result.points = static_cast<int>(points.spacings.size());
      const bool feet = prepared.unit == keltra::kFeetText;
      const BlockyFit blocky = FitBlocky(points.spacings, points.resistivities, fit.model, command,
                                         command.layers, EnginePriors(priors, 0, feet));
      result.rmsPercent = result.exactRmsPercent = blocky.exactRmsPercent;
      layers = blocky.layers;
      saved = blocky.saved;
      result.doiMetres = feet ? blocky.doi * keltra::kMetresPerFootExact : blocky.doi;
      result.ranges = blocky.linearisedRanges ? "linearised" : "profiled";
    }
    result.layers = static_cast<int>(layers.size());  // from here on the row has its figures
    result.layerValues = std::move(layers);

    step = "saving " + keltra::ReplaceExtension(s.fileName, "LYR") + ":";
    SaveAndJudge(files, prepared, saved, file, command, result);
  } catch (const SoundingFailure& failure) {
    result.status = Status::kFailed;
    result.message = failure.what();
  } catch (const SurveyError& error) {
    result.status = Status::kFailed;
    result.message = step + " " + ErrorInWords(error);
  } catch (const keltra::EngineError& error) {
    result.status = Status::kFailed;
    result.message = step + " " + EngineFailureInWords(error);
  } catch (const std::exception& error) {
    result.status = Status::kFailed;
    result.message = step + " " + error.what();
  }
  return result;
}

}  // namespace survey
