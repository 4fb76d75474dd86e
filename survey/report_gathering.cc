/*
 * Collects what the HTML report shows into a SurveyReport. GatherReport draws the section figure,
 * then goes through the soundings in number order: points and layers are read from the files,
 * figures from the interpretation JSON are laid over them, and the model's curves and residuals
 * are computed from the result. A sounding without a JSON entry is judged here instead, which
 * needs the curves computed first. Trouble with one sounding becomes its failed status and
 * message, so the others still appear. Engine arrays count from 1, the vectors of the report from
 * 0.
 */
#include "survey/report_gathering.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "kelsub/sounding_file.h"
#include "keltra/ascii.h"
#include "keltra/engine.h"
#include "keltra/exact_response.h"
#include "keltra/resistivity_transform.h"
#include "keltra/wenner_filter.h"
#include "platform/error.h"
#include "survey/section.h"
#include "survey/section_layout.h"
#include "survey/section_loading.h"
#include "survey/survey_directory.h"
#include "survey/svg_text.h"
#include "survey/text_encoding.h"

namespace survey {

namespace {

constexpr double kMetresPerFoot = 0.3048;

// Carries the text for a sounding's panel from ReadPoints or ReadModel to GatherReport. It does
// not derive from std::exception, so a handler for that type would let it through.
struct Failure {
  std::string message;
};

// Gives the key that joins JSON entries to survey files: "sv01.fld" becomes "SV01". Without a dot,
// rfind gives npos and substr keeps the whole name.
std::string BaseOf(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  return kelsub::AsciiUpper(fileName.substr(0, dot));
}

// There are just two answers, so a unit that UnitOf does not take for feet comes out as "m".
// Callers that must tell an unread unit from metres have to test for the empty string themselves.
std::string UnitWord(std::string_view unit) {
  return kelsub::UnitOf(unit) == kelsub::LengthUnit::kFeet ? "ft" : "m";
}

// The engine's arrays hold their points from index 1, so a count of 2 reads elements 1 and 2. A
// count of 0 gives an empty curve.
std::vector<CurvePoint> Points(const kelsub::PointArray& spacings,
                               const kelsub::PointArray& resistivities, int count) {
  std::vector<CurvePoint> points;
  for (int i = 1; i <= count; ++i)
    points.push_back(
        {spacings[static_cast<std::size_t>(i)], resistivities[static_cast<std::size_t>(i)]});
  return points;
}

// The files of one sounding number: its sounding file (DGT before FLD) and its model.
struct SoundingFiles {
  // baseName is the key that brings the files together; number serves for sorting and for finding
  // positions. FilesByNumber sets at least one of the two optionals, and GatherReport relies on it
  // when it takes the model's name for want of a sounding.
  std::string baseName, number;
  std::optional<SoundingFile> sounding;
  std::optional<SoundingFile> model;
};

std::vector<SoundingFiles> FilesByNumber(platform::FileSystem& files, const std::string& area) {
  std::vector<SoundingFiles> all;
  // Finds the entry of a base name or appends one. The reference points into the vector, so it
  // must be used before the next call, whose push_back may move the elements.
  auto entry = [&](const SoundingFile& f) -> SoundingFiles& {
    for (SoundingFiles& s : all)
      if (s.baseName == f.baseName) return s;
    all.push_back({f.baseName, f.number, std::nullopt, std::nullopt});
    return all.back();
  };
  for (const SoundingFile& f : FindSoundings(files, area)) entry(f).sounding = f;
  for (const SoundingFile& f : FindLayeredModels(files, area)) entry(f).model = f;
  // Being stable, the sort keeps entries whose numbers compare equal in the order they were found.
  std::stable_sort(all.begin(), all.end(), [](const SoundingFiles& a, const SoundingFiles& b) {
    return SoundingNumberBefore(a.number, b.number);
  });
  return all;
}

std::string InWords(const platform::MachineError& error) { return ErrorInWords(error.code()); }

// The points of the sounding's files: the FLD's as measured, the DGT's (or the FLD digitized as
// KELTRA digitizes it). Returns the unit of the spacings.
std::string ReadPoints(platform::FileSystem& files, const SoundingFile& file, ReportSounding& r) {
  kelsub::Sounding s;
  std::string unit;
  const std::string fieldName = file.baseName + ".FLD";
  // Fills s for digitizing and r.fieldPoints for the plot in one go. Errors pass to the caller,
  // because a field file is required in one case below and optional in the other.
  auto readField = [&](const std::string& name) {
    const kelsub::SoundingFileHeader header =
        kelsub::ReadSoundingFile(files, SurveyPath(name), s.spacings, s.resistivities);
    s.pointCount = header.pointCount;
    r.fieldPoints = Points(s.spacings, s.resistivities, header.pointCount);
    return header;
  };
  // A DGT file already holds the digitized curve, so it is copied and nothing is computed. The
  // field file of the same base name is an extra: if it cannot be read, ComputeCurves takes its
  // residuals at the digitized points instead.
  if (file.digitized) {
    kelsub::PointArray spacings{}, resistivities{};
    kelsub::SoundingFileHeader header;
    try {
      header = kelsub::ReadSoundingFile(files, SurveyPath(file.fileName), spacings, resistivities);
    } catch (const platform::MachineError& e) {
      throw Failure{"reading " + file.fileName + ": " + InWords(e)};
    }
    r.title = Cp437ToUtf8(header.title);
    unit = header.unit;
    r.digitized = Points(spacings, resistivities, header.pointCount);
    try {
      readField(fieldName);  // the points as measured, when they are there
    } catch (const platform::MachineError&) {
      r.fieldPoints.clear();
    }
    return unit;
  }
  kelsub::SoundingFileHeader header;
  try {
    header = readField(file.fileName);
  } catch (const platform::MachineError& e) {
    throw Failure{"reading " + file.fileName + ": " + InWords(e)};
  }
  r.title = Cp437ToUtf8(header.title);
  // By now r.fieldPoints is filled, so when one of the checks from here on fails, the panel still
  // has the measured points.
  if (s.pointCount == 0) throw Failure{"the file holds no points"};
  if (keltra::SpacingsDecrease(s)) throw Failure{"the spacings decrease somewhere"};
  // The handler takes MachineError alone, so the Failures thrown inside the block keep their own
  // wording.
  try {
    const keltra::DigitizedCurve curve = keltra::DigitizeCurve(s);
    if (curve.splineRefused)
      throw Failure{"fewer than 3 field points: the curve cannot be digitized"};
    if (curve.samplingRefused || curve.pointCount < 1)
      throw Failure{"the spacings cannot be read off at 1/8 decade"};
    r.digitized = Points(curve.spacings, curve.resistivities, curve.pointCount);
  } catch (const platform::MachineError& e) {
    throw Failure{"digitizing: " + InWords(e)};
  }
  return header.unit;
}

// Makes layers with the depth of their bottom, the last one without: depths 2 and 5 in a model of
// 3 layers give bottoms 2, 5 and none. The unit is handed back before the layers are checked, so
// the caller has it even when the model is refused.
std::vector<ReportLayer> ReadModel(platform::FileSystem& files, const SoundingFile& file,
                                   std::string& unit) {
  kelsub::LayeredModelAsRead model;
  kelsub::LayeredModelFileHeader header;
  try {
    header = kelsub::ReadLayeredModelFile(files, SurveyPath(file.fileName), model);
  } catch (const platform::MachineError& e) {
    throw Failure{"reading " + file.fileName + ": " + InWords(e)};
  }
  unit = header.unit;
  if (model.layerCount < 1) throw Failure{file.fileName + " holds no layer"};
  std::vector<ReportLayer> layers;
  double above = 0;
  for (int i = 1; i <= model.layerCount; ++i) {
    ReportLayer layer;
    layer.resistivity = model.layerResistivities[static_cast<std::size_t>(i)];
    if (i < model.layerCount) layer.bottom = model.layerDepths[static_cast<std::size_t>(i)];
    // Written as negated comparisons so that a NaN is refused too. As above starts at 0, the first
    // depth must be positive.
    if (!(layer.resistivity > 0) || (layer.bottom && !(*layer.bottom > above)))
      throw Failure{file.fileName + ": its depths do not increase or a value is not positive"};
    if (layer.bottom) above = *layer.bottom;
    layers.push_back(layer);
  }
  return layers;
}

// Turns bottom depths into thicknesses, one fewer than the resistivities: bottoms 2, 5 and none
// give thicknesses 2 and 3 for three layers.
LayeredEarth EarthOf(const std::vector<ReportLayer>& layers) {
  LayeredEarth earth;
  double top = 0;
  for (const ReportLayer& l : layers) {
    earth.resistivities.push_back(l.resistivity);
    // The comma keeps both steps under the one if; top must move on only after the thickness is
    // taken from it.
    if (l.bottom) earth.thicknesses.push_back(*l.bottom - top), top = *l.bottom;
  }
  return earth;
}

// The filter's curve of a model with one layer per digitized point, as the interpretation
// computes it; empty for any other model.
std::vector<CurvePoint> FilterCurve(const std::vector<ReportLayer>& layers,
                                    const std::vector<CurvePoint>& digitized) {
  const int n = static_cast<int>(digitized.size());
  // The upper limit also protects the arrays below, which are filled from 1 to n.
  if (n < 1 || n > kelsub::kMaxPoints || static_cast<int>(layers.size()) != n) return {};
  // Built on the first call and shared by later ones.
  static const keltra::WennerFilter filter = [] {
    keltra::WennerFilter f;
    keltra::InitWennerFilter(f);
    return f;
  }();
  // Of the digitized spacings only the first is passed on. The results are paired with the
  // digitized points by index at the end, so these must lie on the samples the tables stand for.
  keltra::SamplingTables tables;
  keltra::SetUpAbscissae(filter, static_cast<float>(digitized.front().spacing),
                         n + keltra::kExtraSamples, tables);
  kelsub::PointArray thicknesses{}, rho{}, observed{}, calculated{};
  float top = 0;
  for (int i = 1; i <= n; ++i) {
    const ReportLayer& l = layers[static_cast<std::size_t>(i - 1)];
    rho[static_cast<std::size_t>(i)] = static_cast<float>(l.resistivity);
    // The last layer has no bottom, and kBottomLayerDepth stands in for it: bottoms 2, 5 and none
    // give thicknesses 2, 3 and kBottomLayerDepth - 5.
    const float bottom = l.bottom ? static_cast<float>(*l.bottom) : kelsub::kBottomLayerDepth;
    thicknesses[static_cast<std::size_t>(i)] = bottom - top;
    top = bottom;
    observed[static_cast<std::size_t>(i)] =
        static_cast<float>(digitized[static_cast<std::size_t>(i - 1)].resistivity);
  }
  try {
    keltra::ForwardModel(filter, tables, n, thicknesses, rho, 0.0f, observed, calculated);
  } catch (const platform::MachineError&) {
    // An engine error costs the report this curve and the misfit made from it, but does not fail
    // the sounding.
    return {};
  }
  std::vector<CurvePoint> curve;
  for (int i = 1; i <= n; ++i)
    curve.push_back({digitized[static_cast<std::size_t>(i - 1)].spacing,
                     calculated[static_cast<std::size_t>(i)]});
  return curve;
}

// Values are paired by index, so calculated must hold one value per observed point in the same
// order.
double RmsOf(const std::vector<CurvePoint>& observed, const std::vector<double>& calculated) {
  std::vector<double> values;
  for (const CurvePoint& p : observed) values.push_back(p.resistivity);
  return RmsPercentExact(values, calculated);
}

std::vector<double> SpacingsOf(const std::vector<CurvePoint>& points) {
  std::vector<double> spacings;
  for (const CurvePoint& p : points) spacings.push_back(p.spacing);
  return spacings;
}

// The curves the model gives: its exact response over the plot, the filter's curve, residuals.
void ComputeCurves(ReportSounding& r, bool blocky) {
  if (r.layers.empty()) return;
  const LayeredEarth earth = EarthOf(r.layers);
  // The starting values are beyond what the data hold. Spacings from 1 to 100 and a layer bottom
  // at 0.5 give a range of 0.5 to 100; with no spacing and no bottom, high stays 0 and nothing is
  // drawn.
  double low = 1e300, high = 0;
  for (const auto* curve : {&r.fieldPoints, &r.digitized})
    for (const CurvePoint& p : *curve)
      low = std::min(low, p.spacing), high = std::max(high, p.spacing);
  for (const ReportLayer& l : r.layers)
    if (l.bottom) low = std::min(low, *l.bottom), high = std::max(high, *l.bottom);
  if (!(high > 0)) return;
  const std::vector<double> dense = DenseSpacings(low, high);
  const std::vector<double> exact = ExactWennerResponse(earth, dense);
  // Values that are not finite or not above 0 have no place on a logarithmic scale and are
  // dropped, so the curve can have fewer points than dense.
  for (std::size_t i = 0; i < dense.size(); ++i)
    if (std::isfinite(exact[i]) && exact[i] > 0) r.exactResponse.push_back({dense[i], exact[i]});
  if (!blocky) r.filterCurve = FilterCurve(r.layers, r.digitized);
  const std::vector<CurvePoint>& measured = r.fieldPoints.empty() ? r.digitized : r.fieldPoints;
  const std::vector<double> atPoints = ExactWennerResponse(earth, SpacingsOf(measured));
  // A residual is a percentage of the measured value, positive where the model lies below it: 100
  // measured against 90 computed gives 10. A measured 0 is passed over, as it would be the
  // divisor.
  for (std::size_t i = 0; i < measured.size(); ++i)
    if (measured[i].resistivity != 0)
      r.residuals.push_back({measured[i].spacing, 100 * (measured[i].resistivity - atPoints[i]) /
                                                      measured[i].resistivity});
}

// The misfits and status the interpretation would give the model, for a report without JSON.
void JudgeModel(ReportSounding& r) {
  // Reads r.filterCurve, so ComputeCurves has to run before it. Without points or layers there is
  // nothing to compare, and the status stays as it was.
  if (r.digitized.empty() || r.layers.empty()) return;
  r.points = static_cast<int>(r.digitized.size());
  const std::vector<double> exact = ExactWennerResponse(EarthOf(r.layers), SpacingsOf(r.digitized));
  r.exactRmsPercent = RmsOf(r.digitized, exact);
  if (!r.filterCurve.empty()) {
    std::vector<double> filter;
    for (const CurvePoint& p : r.filterCurve) filter.push_back(p.resistivity);
    r.rmsPercent = RmsOf(r.digitized, filter);
  }
  // A model without the filter's curve is judged by its exact misfit alone.
  r.status = JudgeFit(r.rmsPercent.value_or(*r.exactRmsPercent), *r.exactRmsPercent, r.message);
}

// Any word but "ok" and "check" counts as failed; TakeInterpreted then quotes an unknown word in
// the message.
Status StatusOf(const std::string& text) {
  return text == "ok" ? Status::kOk : text == "check" ? Status::kCheck : Status::kFailed;
}

// The JSON's figures replace what r held, with two exceptions: a title read from the survey files
// is kept, and so are the layers of the model file when the JSON gives none.
void TakeInterpreted(const InterpretedSounding& j, ReportSounding& r) {
  r.method = j.method;
  r.status = StatusOf(j.status);
  r.message = j.message;
  if (r.status == Status::kFailed && j.status != "failed")
    r.message =
        "status \"" + j.status + "\" in the JSON" + (r.message.empty() ? "" : ": " + r.message);
  r.points = j.points;
  r.rmsPercent = j.rmsPercent;
  r.exactRmsPercent = j.exactRmsPercent;
  if (r.title.empty()) r.title = j.title;
  if (!j.layers.empty()) r.layers = j.layers;
}

// Only the spacing is a length: 10 ft becomes 3.048 m while the resistivity, in ohm-m, stays the
// same.
void ConvertToMetres(std::vector<CurvePoint>& points) {
  for (CurvePoint& p : points) p.spacing *= kMetresPerFoot;
}

// The section as `section` draws it with the report's title, positions and range.
void DrawSectionFigure(platform::FileSystem& files, const std::string& area,
                       const ReportInputs& inputs, SurveyReport& report,
                       std::vector<std::string>& messages) {
  const Section section = LoadSection(files, area, inputs.contours, inputs.positions, messages);
  if (section.columns.empty()) {
    report.sectionNote = "No layered model (LYR file) of this survey could be drawn.";
    return;
  }
  SectionOptions options;
  options.title = inputs.title;
  options.range = inputs.range;
  // Layout and drawing get the same section and options, so the colour limits stored in the report
  // are those of the figure. They replace the limits GatherReport took from the given range, which
  // remain when no column could be drawn.
  const SectionLayout layout = LayOutSection(section, options);
  report.logRhoLow = layout.logRhoLow;
  report.logRhoHigh = layout.logRhoHigh;
  std::string svg = SectionSvg(section, options);
  // Removes the first line. Should there be no line end, npos + 1 wraps to 0 and nothing is
  // erased.
  if (svg.starts_with("<?xml")) svg.erase(0, svg.find('\n') + 1);  // not inside HTML
  report.sectionSvg = svg;
}

// With a JSON, its methods are counted and listed by name, as in "from run.json: blocky method for
// 1 sounding, smooth method for 3 soundings".
std::string MethodNote(const ReportInputs& inputs) {
  if (!inputs.interpreted)
    return "read from the LYR files, whose method is not recorded; the filter's curve is drawn "
           "for models of one layer per digitized point, as the smooth method makes them";
  std::map<std::string, int> methods;
  for (const InterpretedSounding& s : inputs.interpreted.value())
    ++methods[s.method.empty() ? "not given" : s.method];
  std::string note = "from " + inputs.jsonName + ":";
  bool first = true;
  for (const auto& [method, count] : methods) {
    note += (first ? " " : ", ") + method + " method for " + std::to_string(count) +
            (count == 1 ? " sounding" : " soundings");
    first = false;
  }
  return inputs.interpreted->empty() ? note + " no sounding" : note;
}

}  // namespace

// Gives spacings evenly placed in the logarithm, both ends included: a range from 1 to 100 has 32
// steps and so 33 values. The step count is rounded because the logarithm of the ratio can fall
// just short of a whole number.
std::vector<double> DenseSpacings(double low, double high) {
  const auto [from, to] = DecadesAround(low, high);
  std::vector<double> spacings;
  constexpr int kPerDecade = 16;
  const int steps = static_cast<int>(std::lround(std::log10(to / from) * kPerDecade));
  for (int k = 0; k <= steps; ++k)
    spacings.push_back(from * std::pow(10.0, static_cast<double>(k) / kPerDecade));
  return spacings;
}

SurveyReport GatherReport(platform::FileSystem& files, const std::string& area,
                          const ReportInputs& inputs, std::vector<std::string>& messages) {
  SurveyReport report;
  report.area = area;
  report.title = inputs.title.empty() ? "Resistivity survey " + area : inputs.title;
  report.date = inputs.date;
  report.positioned = inputs.positions.has_value();
  report.methodNote = MethodNote(inputs);
  if (inputs.range) {
    report.logRhoLow = std::log10(inputs.range->first);
    report.logRhoHigh = std::log10(inputs.range->second);
  }
  DrawSectionFigure(files, area, inputs, report, messages);

  // Marks the JSON entries already given to a sounding, so that one entry serves one sounding and
  // those left over can be listed at the end. Without a JSON it is empty, and the loops over it
  // never touch the absent optional.
  std::vector<bool> used(inputs.interpreted ? inputs.interpreted->size() : 0, false);
  auto interpretedOf = [&](const SoundingFiles& f) -> const InterpretedSounding* {
    for (std::size_t i = 0; i < used.size(); ++i)
      if (!used[i] && BaseOf((*inputs.interpreted)[i].file) == f.baseName) {
        used[i] = true;
        return &(*inputs.interpreted)[i];
      }
    return nullptr;
  };
  for (const SoundingFiles& f : FilesByNumber(files, area)) {
    ReportSounding r;
    r.number = f.number;
    r.file = f.sounding ? f.sounding->fileName : f.model->fileName;
    std::string pointUnit, modelUnit;
    const InterpretedSounding* interpreted = inputs.interpreted ? interpretedOf(f) : nullptr;
    if (inputs.positions) {
      // Looked up by number and then by base name, the order LoadSection uses, so that panel and
      // figure agree on the position.
      auto at = inputs.positions->find(f.number);
      if (at == inputs.positions->end()) at = inputs.positions->find(f.baseName);
      if (at != inputs.positions->end()) r.distance = at->second;
    }
    // What was read before a Failure stays in r and can still be plotted. The missing sounding
    // file is reported last for that reason: the model's layers are in place by then.
    try {
      if (f.sounding) pointUnit = ReadPoints(files, *f.sounding, r);
      if (f.model) {
        r.layers = ReadModel(files, *f.model, modelUnit);
      } else if (!interpreted || interpreted->layers.empty()) {
        throw Failure{"no layered model (LYR file): run keltra-survey interpret first"};
      }
      if (!f.sounding) throw Failure{"no sounding file (FLD or DGT) for " + f.model->fileName};
    } catch (const Failure& failure) {
      r.status = Status::kFailed;
      r.message = failure.message;
    }
    // A sounding in feet whose model was saved in metres (interpret --metres).
    if (UnitWord(pointUnit) == "ft" && !modelUnit.empty() && UnitWord(modelUnit) == "m") {
      ConvertToMetres(r.fieldPoints);
      ConvertToMetres(r.digitized);
      pointUnit = modelUnit;
    }
    r.unit = UnitWord(modelUnit.empty() ? pointUnit : modelUnit);
    // Must be noted before TakeInterpreted, which overwrites the message it is derived from.
    const bool readWell = r.message.empty();
    if (interpreted) {
      const std::string failure = r.message;
      TakeInterpreted(*interpreted, r);
      // A file that could not be read outranks an "ok" or "check" from the JSON. If the JSON says
      // failed as well, its own message stands.
      if (!readWell && r.status != Status::kFailed) r.status = Status::kFailed, r.message = failure;
    }
    try {
      // Runs for failed soundings too, so that their panels show whatever curves the data allow.
      ComputeCurves(r, r.method == "blocky");
      if (readWell && !interpreted) JudgeModel(r);
    } catch (const std::exception& e) {
      r.status = Status::kFailed;
      r.message = std::string("the model's response cannot be computed: ") + e.what();
    }
    report.soundings.push_back(std::move(r));
  }
  for (std::size_t i = 0; i < used.size(); ++i) {
    if (used[i]) continue;
    const InterpretedSounding& j = (*inputs.interpreted)[i];
    messages.push_back(inputs.jsonName + " names " + j.file + ", which is not in the directory");
    ReportSounding r;
    r.number = j.file;
    r.file = j.file;
    r.unit = "m";
    // Taken over first, because the two assignments after it replace the status and message; the
    // JSON's own message survives in brackets.
    TakeInterpreted(j, r);
    r.status = Status::kFailed;
    r.message =
        "its file is not in the directory" + (j.message.empty() ? "" : " (" + j.message + ")");
    report.soundings.push_back(std::move(r));
  }
  return report;
}

}  // namespace survey
