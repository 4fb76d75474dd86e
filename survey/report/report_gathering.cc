#include "survey/report/report_gathering.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>

#include "keltra/array_sounding.h"
#include "keltra/detail/ascii.h"
#include "keltra/detail/resistivity_transform.h"
#include "keltra/detail/sounding_engine.h"
#include "keltra/detail/sounding_names.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/exact_response.h"
#include "survey/files/survey_directory.h"
#include "survey/files/text_encoding.h"
#include "survey/interpret/parallel_runner.h"
#include "survey/interpret/readings_fit.h"
#include "survey/report/html_report.h"
#include "survey/report/svg_text.h"
#include "survey/section/section.h"
#include "survey/section/section_layout.h"
#include "survey/section/section_loading.h"
#include "survey/section/section_ranges.h"

namespace survey {

using keltra::Earth;

using keltra::ExactWennerResponse;
using keltra::RmsPercentExact;

namespace {

struct Failure {
  std::string message;
};

std::string BaseOf(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  return keltra::AsciiUpper(fileName.substr(0, dot));
}

std::string UnitWord(std::string_view unit) {
  return keltra::UnitOf(unit) == keltra::LengthUnit::kFeet ? "ft" : "m";
}

std::vector<CurvePoint> Points(const keltra::PointArray& spacings,
                               const keltra::PointArray& resistivities, int count) {
  std::vector<CurvePoint> points;
  for (int i = 1; i <= count; ++i)
    points.push_back(
        {spacings[static_cast<std::size_t>(i)], resistivities[static_cast<std::size_t>(i)]});
  return points;
}

// The files of one sounding number: its sounding file (DGT before FLD) and its model.
struct SoundingFiles {
  std::string baseName, number;
  std::optional<SoundingFile> sounding;
  std::optional<SoundingFile> model;
};

std::vector<SoundingFiles> FilesByNumber(const SurveyFiles& files, const std::string& area) {
  std::vector<SoundingFiles> all;
  auto entry = [&](const SoundingFile& f) -> SoundingFiles& {
    for (SoundingFiles& s : all)
      if (s.baseName == f.baseName) return s;
    all.push_back({f.baseName, f.number, std::nullopt, std::nullopt});
    return all.back();
  };
  for (const SoundingFile& f : FindSoundings(files, area)) entry(f).sounding = f;
  for (const SoundingFile& f : FindLayeredModels(files, area)) entry(f).model = f;
  std::stable_sort(all.begin(), all.end(), [](const SoundingFiles& a, const SoundingFiles& b) {
    return SoundingNumberBefore(a.number, b.number);
  });
  return all;
}

// The electrode array the readings were made with, as the sounding's data give it: the FLD and
// DGT files hold Wenner soundings.
std::string ArrayOf(const keltra::Sounding& sounding) {
  (void)sounding;
  return "Wenner";
}

// What the sounding's files give: its digitized curve (the DGT file's, or the FLD file's points
// digitized as KELTRA digitizes them) and the points as measured (the FLD file's). With
// `metres`, spacings in feet are converted as interpret --metres converts them.
void ReadPoints(const SurveyFiles& files, const SoundingFile& file, bool metres,
                PreparedSounding& prepared, ReportSounding& r) {
  const keltra::Sounding& s = prepared.sounding;
  try {
    PrepareSounding(files, file, metres, prepared);
  } catch (const SoundingFailure& failure) {
    // What was read is still worth showing: the field points of a curve that cannot be digitized.
    r.title = Cp437ToUtf8(s.title);
    r.array = ArrayOf(s);
    if (!file.digitized) r.fieldPoints = Points(s.spacings, s.resistivities, s.pointCount);
    throw Failure{failure.what()};
  }
  r.title = Cp437ToUtf8(s.title);
  r.array = ArrayOf(s);
  r.digitized = Points(s.digitizedSpacings, s.digitizedResistivities, s.pointCount);
  if (file.fieldFileName.empty()) return;
  try {
    const FieldPoints measured = PointsToFit(files, file, metres, s);
    for (std::size_t i = 0; i < measured.spacings.size(); ++i)
      r.fieldPoints.push_back({measured.spacings[i], measured.resistivities[i]});
  } catch (const SoundingFailure&) {
    // A DGT file's FLD beside it that cannot be read: the digitized curve stands alone.
  }
}

keltra::Earth EarthOf(const std::vector<LayerValues>& layers);

std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The readings of a sounding file of any array: every reading as a field point, by rising
// spacing, and by segment.
void ReadArrayPoints(const SurveyFiles& files, const SoundingFile& file, bool metres,
                     ReportSounding& r, ArrayFile& array) {
  try {
    array = ReadArrayFile(files, file, metres);
  } catch (const SoundingFailure& failure) {
    throw Failure{failure.what()};
  }
  const keltra::ArraySounding& s = array.sounding;
  r.title = s.title;
  // As the page names it: the arrays named after people with a capital.
  r.array = keltra::ArrayName(s.array);
  if (s.array == keltra::ArrayKind::kWenner || s.array == keltra::ArrayKind::kSchlumberger)
    r.array[0] = static_cast<char>(r.array[0] - 'a' + 'A');
  r.spacingName = keltra::ArraySpacingName(s.array);
  r.dataDate = s.date;
  r.x = s.x, r.y = s.y, r.elevation = s.elevation;
  r.ownElectrodes = s.array != keltra::ArrayKind::kWenner || s.hasErrors();
  const std::string unit = UnitWord(array.unit);
  struct Reading {
    double segment;
    CurvePoint point;
    keltra::Electrodes electrodes;
  };
  std::vector<Reading> readings;
  for (const keltra::ArrayReading& reading : s.readings)
    readings.push_back(
        {keltra::SegmentLength(s.array, reading.electrodes),
         {keltra::ArraySpacing(s.array, reading.electrodes), reading.apparentResistivity},
         reading.electrodes});
  std::stable_sort(readings.begin(), readings.end(), [](const Reading& a, const Reading& b) {
    return a.segment < b.segment || (a.segment == b.segment && a.point.spacing < b.point.spacing);
  });
  const std::string lengthName = s.array == keltra::ArrayKind::kSchlumberger ? "MN/2"
                                 : s.array == keltra::ArrayKind::kPoleDipole ? "MN"
                                                                             : "a";
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const Reading& reading = readings[i];
    if (i == 0 || reading.segment != readings[i - 1].segment)
      r.segments.push_back(
          {reading.segment > 0 ? lengthName + " = " + Figure(reading.segment) + " " + unit : "",
           {},
           {},
           {},
           {}});
    r.segments.back().points.push_back(reading.point);
    r.segments.back().electrodes.push_back(reading.electrodes);
    r.fieldPoints.push_back(reading.point);
  }
  std::stable_sort(r.fieldPoints.begin(), r.fieldPoints.end(),
                   [](const CurvePoint& a, const CurvePoint& b) { return a.spacing < b.spacing; });
}

// The model's exact response along each segment of a sounding of any array (between its first
// and last spacing; through its readings alone where the array has no spacing to sample), and
// each reading's residual.
void ComputeArrayCurves(ReportSounding& r) {
  if (r.layers.empty()) return;
  const keltra::Earth earth = EarthOf(r.layers);
  const std::optional<keltra::ArrayKind> array = keltra::ArrayOfName(r.array);
  for (ReportSegment& segment : r.segments) {
    const std::vector<double> atReadings = ExactResponseAt(earth, segment.electrodes);
    for (std::size_t i = 0; i < segment.points.size(); ++i) {
      const CurvePoint& p = segment.points[i];
      const CurvePoint residual{p.spacing, 100 * (p.resistivity - atReadings[i]) / p.resistivity};
      segment.residuals.push_back(residual);
      r.residuals.push_back(residual);
    }
    const double length = keltra::SegmentLength(*array, segment.electrodes.front());
    std::vector<double> spacings;
    std::vector<keltra::Electrodes> dense;
    const double low = segment.points.front().spacing, high = segment.points.back().spacing;
    constexpr int kPerDecade = 16;
    const int steps = std::max(1, static_cast<int>(std::ceil(std::log10(high / low) * kPerDecade)));
    for (int k = 0; k <= steps; ++k) {
      const double spacing = low * std::pow(high / low, static_cast<double>(k) / steps);
      if (const std::optional<keltra::Electrodes> e =
              keltra::ArrayElectrodes(*array, spacing, length)) {
        spacings.push_back(spacing);
        dense.push_back(*e);
      }
    }
    if (dense.size() < 2) {  // no spacing to sample along: the response at the readings
      for (std::size_t i = 0; i < segment.points.size(); ++i)
        segment.response.push_back({segment.points[i].spacing, atReadings[i]});
      continue;
    }
    const std::vector<double> response = ExactResponseAt(earth, dense);
    for (std::size_t i = 0; i < dense.size(); ++i)
      if (std::isfinite(response[i]) && response[i] > 0)
        segment.response.push_back({spacings[i], response[i]});
  }
  std::stable_sort(r.residuals.begin(), r.residuals.end(),
                   [](const CurvePoint& a, const CurvePoint& b) { return a.spacing < b.spacing; });
}

keltra::LayeredModel ReadModel(const SurveyFiles& files, const SoundingFile& file,
                               std::string& unit) {
  keltra::LayeredModel model;
  keltra::LayeredModelFileHeader header;
  try {
    header = ReadLayeredModelFile(files, file.fileName, model);
  } catch (const SurveyError& e) {
    throw Failure{"reading " + file.fileName + ": " + ErrorInWords(e)};
  }
  unit = header.unit;
  if (header.layerCountInFile != model.layerCount)
    throw Failure{file.fileName + " holds " + std::to_string(header.layerCountInFile) +
                  " layers; a model has 1 to " + std::to_string(keltra::kMaxPoints)};
  double above = 0;
  for (const LayerValues& layer : LayersOfModel(model)) {
    if (!(layer.resistivity > 0) || (layer.bottom && !(*layer.bottom > above)))
      throw Failure{file.fileName + ": its depths do not increase or a value is not positive"};
    if (layer.bottom) above = *layer.bottom;
  }
  return model;
}

Earth EarthOf(const std::vector<LayerValues>& layers) {
  Earth earth;
  double top = 0;
  for (const LayerValues& l : layers) {
    earth.resistivities.push_back(l.resistivity);
    if (l.bottom) earth.thicknesses.push_back(*l.bottom - top), top = *l.bottom;
  }
  return earth;
}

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

// The curves the model gives: its exact response over the plot, the residuals, and the
// filter's curve of a smooth model (`smooth`, read from its LYR file).
void ComputeCurves(ReportSounding& r, const keltra::Sounding& digitized,
                   const std::optional<keltra::LayeredModel>& smooth) {
  if (r.layers.empty()) return;
  const Earth earth = EarthOf(r.layers);
  double low = 1e300, high = 0;
  for (const auto* curve : {&r.fieldPoints, &r.digitized})
    for (const CurvePoint& p : *curve)
      low = std::min(low, p.spacing), high = std::max(high, p.spacing);
  for (const LayerValues& l : r.layers)
    if (l.bottom) low = std::min(low, *l.bottom), high = std::max(high, *l.bottom);
  if (!(high > 0)) return;
  const std::vector<double> dense = DenseSpacings(low, high);
  const std::vector<double> exact = ExactWennerResponse(earth, dense);
  for (std::size_t i = 0; i < dense.size(); ++i)
    if (std::isfinite(exact[i]) && exact[i] > 0) r.exactResponse.push_back({dense[i], exact[i]});
  if (smooth) {
    if (const std::optional<keltra::PointArray> filter = FilterCurve(digitized, *smooth))
      for (int i = 1; i <= digitized.pointCount; ++i)
        r.filterCurve.push_back({digitized.digitizedSpacings[static_cast<std::size_t>(i)],
                                 (*filter)[static_cast<std::size_t>(i)]});
  }
  const std::vector<CurvePoint>& measured = r.fieldPoints.empty() ? r.digitized : r.fieldPoints;
  const std::vector<double> atPoints = ExactWennerResponse(earth, SpacingsOf(measured));
  for (std::size_t i = 0; i < measured.size(); ++i)
    if (measured[i].resistivity != 0)
      r.residuals.push_back({measured[i].spacing, 100 * (measured[i].resistivity - atPoints[i]) /
                                                      measured[i].resistivity});
}

// The misfits and status the interpretation would give the model, for a report without JSON.
void JudgeModel(ReportSounding& r) {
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

// The same of a sounding of any array: its exact misfit over every reading.
void JudgeArrayModel(ReportSounding& r) {
  if (r.residuals.empty()) return;
  r.points = static_cast<int>(r.residuals.size());
  double sum = 0;
  for (const CurvePoint& p : r.residuals) sum += p.resistivity * p.resistivity;
  r.exactRmsPercent = std::sqrt(sum / static_cast<double>(r.residuals.size()));
  r.status = JudgeFit(*r.exactRmsPercent, *r.exactRmsPercent, r.message);
}

Status StatusOf(const std::string& text) {
  return text == "ok" ? Status::kOk : text == "check" ? Status::kCheck : Status::kFailed;
}

std::string OptionsInWords(const std::string& method, const InterpretedOptions& o);
std::string BlockyOfReadingsInWords(const InterpretedOptions& o);

void TakeInterpreted(const InterpretedSounding& j, ReportSounding& r) {
  r.method = j.method;
  if (j.options) r.options = OptionsInWords(j.method, *j.options);
  r.status = StatusOf(j.status);
  r.message = j.message;
  if (r.status == Status::kFailed && j.status != "failed")
    r.message =
        "status \"" + j.status + "\" in the JSON" + (r.message.empty() ? "" : ": " + r.message);
  r.points = j.points;
  // The few-layer, occam and line methods' rms_percent is their exact misfit again: no filter
  // went into it.
  r.rmsPercent = j.method == "blocky" || j.method == "occam" || j.method == "line" ? std::nullopt
                                                                                   : j.rmsPercent;
  r.exactRmsPercent = j.exactRmsPercent;
  if (r.title.empty()) r.title = j.title;
  if (!j.layers.empty()) r.layers = j.layers;
}

// The misfits of the JSON differ from those computed now by more than this, in points of per cent.
constexpr double kStaleMisfit = 0.1;

// Whether the JSON's figures of the sounding still hold: its exact misfit computed again from
// the files as they are now (against the field points for the blocky method, the digitized curve
// for the smooth, as interpret computes it), and the files no newer than the JSON. Where not,
// the sounding is `check`, says why and shows the misfit of now.
void CheckJsonFigures(const SurveyFiles& files, const SoundingFiles& f,
                      const InterpretedSounding& j, const ReportInputs& inputs, ReportSounding& r) {
  std::vector<std::string> reasons;
  if (inputs.jsonModified && f.sounding) {
    for (const std::string& name : {f.sounding->fileName, f.sounding->fieldFileName})
      if (!name.empty() && files.modified(name) > *inputs.jsonModified + std::chrono::seconds(2)) {
        reasons.push_back(name + " changed after " + inputs.jsonName + " was written");
        break;
      }
  }
  // The fits take the field points (every reading of a sounding of any array, whose residuals
  // are its own array's); the smooth method the digitized curve.
  const bool fitted = j.method == "blocky" || j.method == "occam" || j.method == "line";
  const std::vector<CurvePoint>& measured =
      fitted && !r.fieldPoints.empty() ? r.fieldPoints : r.digitized;
  if (!r.layers.empty() && !measured.empty()) {
    double now = 0;
    if (r.segments.empty()) {
      now = RmsOf(measured, ExactWennerResponse(EarthOf(r.layers), SpacingsOf(measured)));
    } else {
      double sum = 0;
      for (const CurvePoint& p : r.residuals) sum += p.resistivity * p.resistivity;
      now = std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, r.residuals.size())));
    }
    if (std::isfinite(now) &&
        (!j.exactRmsPercent || !(std::abs(now - *j.exactRmsPercent) <= kStaleMisfit))) {
      char words[160];
      std::snprintf(words, sizeof words, "the residuals give an exact misfit of %.3f %% now, %s",
                    now, j.exactRmsPercent ? "" : "the JSON gives none");
      std::string reason = words;
      if (j.exactRmsPercent) {
        std::snprintf(words, sizeof words, "%s tells %.3f %%", inputs.jsonName.c_str(),
                      *j.exactRmsPercent);
        reason += words;
      }
      reasons.push_back(reason);
      r.exactRmsPercent = now;
      // The filter's figure is as stale: computed again where the filter's curve is drawn.
      r.rmsPercent.reset();
      if (!r.filterCurve.empty() && r.filterCurve.size() == r.digitized.size()) {
        std::vector<double> filter;
        for (const CurvePoint& p : r.filterCurve) filter.push_back(p.resistivity);
        r.rmsPercent = RmsOf(r.digitized, filter);
      }
    }
  }
  if (reasons.empty()) return;
  r.stale = true;
  if (r.status == Status::kOk) r.status = Status::kCheck;
  std::string message = "stale figures: ";
  for (std::size_t i = 0; i < reasons.size(); ++i) message += (i ? "; " : "") + reasons[i];
  r.message =
      message + ": interpret the survey again" + (r.message.empty() ? "" : "; " + r.message);
}

// One sounding's panel and row: its files read, and the JSON's word on it when there is one.
ReportSounding GatherSounding(const SurveyFiles& files, const SoundingFiles& f,
                              const InterpretedSounding* interpreted, const ReportInputs& inputs) {
  ReportSounding r;
  r.number = f.number;
  r.file = f.sounding ? f.sounding->fileName : f.model->fileName;
  // What went wrong with the sounding's own file says more than the missing model it causes.
  std::string soundingFailure, modelFailure;
  std::optional<keltra::LayeredModel> model;
  std::string modelUnit;
  PreparedSounding prepared;
  try {
    if (f.model) {
      model = ReadModel(files, *f.model, modelUnit);
      r.layers = WholeLayers(*model);
    } else if (!interpreted || interpreted->layers.empty()) {
      modelFailure = "no layered model (LYR file): run keltra-survey interpret first";
    }
  } catch (const Failure& e) {
    modelFailure = e.message;
  }
  try {
    // A model in metres of a sounding in feet was made by interpret --metres.
    const bool metres = keltra::UnitOf(modelUnit) == keltra::LengthUnit::kMetres;
    if (f.sounding && f.sounding->anyArray) {
      ArrayFile array;
      ReadArrayPoints(files, *f.sounding, metres, r, array);
      prepared.unit = array.unit;
    } else if (f.sounding) {
      ReadPoints(files, *f.sounding, metres, prepared, r);
    } else {
      soundingFailure =
          "no sounding file (FLD or DGT, or one of any array) for " + f.model->fileName;
    }
  } catch (const Failure& e) {
    soundingFailure = e.message;
  }
  const std::string failure = soundingFailure.empty() ? modelFailure : soundingFailure;
  r.unit = UnitWord(modelUnit.empty() ? prepared.unit : modelUnit);
  if (interpreted) TakeInterpreted(*interpreted, r);
  // A sounding of another array, or with errors, had no smooth model to start from.
  if (r.ownElectrodes && r.method == "blocky" && interpreted && interpreted->options)
    r.options = BlockyOfReadingsInWords(*interpreted->options);
  if (!failure.empty()) r.status = Status::kFailed, r.message = failure;
  // The LYR file made again since the JSON: the section draws the file's model, the panel the
  // JSON's. Neither is the report's to choose, so the reader is told to look.
  if (failure.empty() && model && interpreted && !interpreted->layers.empty() &&
      !SameLayers(LayersOfModel(*model), interpreted->layers)) {
    if (r.status == Status::kOk) r.status = Status::kCheck;
    r.message += std::string(r.message.empty() ? "" : "; ") + f.model->fileName +
                 " holds another model than the JSON's (interpret was run again since?): "
                 "shown here is the JSON's, in the section the file's";
  }
  // A sounding that failed in the JSON's run left its LYR file as it was: an earlier model.
  if (failure.empty() && model && interpreted && interpreted->layers.empty() &&
      r.status == Status::kFailed)
    r.message += std::string(r.message.empty() ? "" : "; ") + f.model->fileName +
                 ", drawn here and in the section, is from an earlier run";
  try {
    if (!r.segments.empty()) {
      ComputeArrayCurves(r);
      if (failure.empty() && !interpreted) JudgeArrayModel(r);
    } else {
      // Only a smooth model has the filter's curve: the fits are the exact response's alone.
      const bool fitted = r.method == "blocky" || r.method == "occam" || r.method == "line";
      ComputeCurves(r, prepared.sounding, fitted ? std::nullopt : model);
      if (failure.empty() && !interpreted) JudgeModel(r);
    }
    if (failure.empty() && interpreted && r.status != Status::kFailed)
      CheckJsonFigures(files, f, *interpreted, inputs, r);
  } catch (const std::exception& e) {
    r.status = Status::kFailed;
    r.message = std::string("the model's response cannot be computed: ") + e.what();
  }
  return r;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[group >> 18 & 63];
    out += kDigits[group >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[group >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return out;
}

// The section as `section` draws it with the report's title, positions and range.
void DrawSectionFigure(const SurveyFiles& files, const std::string& area,
                       const ReportInputs& inputs, SurveyReport& report,
                       std::vector<std::string>& messages) {
  Section section = LoadSection(files, area, inputs.contours, inputs.positions, messages);
  if (inputs.interpreted) AddDepthRanges(*inputs.interpreted, section, messages);
  if (section.ModelCount() == 0) {
    report.sectionNote = "No layered model (LYR file) of this survey could be drawn.";
    return;
  }
  SectionOptions options;
  options.title = inputs.title;
  options.range = inputs.range;
  SectionLayout layout = LayOutSection(section, options);
  // A long line is drawn at the page's width, not shrunk to it: its lettering stays readable
  // (the section gives crowded numbers way) rather than being scaled down with the picture.
  if (layout.width > kReportPageWidth) {
    options.width = kReportPageWidth;
    layout = LayOutSection(section, options);
  }
  report.logRhoLow = layout.logRhoLow;
  report.logRhoHigh = layout.logRhoHigh;
  // A line of more columns than the page has pixels is drawn as a picture of its pixels: as
  // shapes it would be hundreds of megabytes that no browser opens.
  constexpr std::size_t kMostColumnsAsShapes = 2000;
  if (section.ModelCount() > kMostColumnsAsShapes) {
    const std::string png = SectionPng(section, options);
    auto bigEndian = [&](std::size_t at) {
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(png[at + i]);
      return value;
    };
    if (png.size() > 24) {  // the signature, then IHDR's width and height
      report.sectionSvg = "<img class=\"section\" alt=\"Resistivity section\" width=\"" +
                          std::to_string(bigEndian(16)) + "\" height=\"" +
                          std::to_string(bigEndian(20)) + "\" src=\"data:image/png;base64," +
                          Base64(png) + "\">\n";
      report.sectionIsPicture = true;
      return;
    }
  }
  std::string svg = SectionSvg(section, options);
  if (svg.starts_with("<?xml")) svg.erase(0, svg.find('\n') + 1);  // not inside HTML
  report.sectionSvg = svg;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The same of the blocky fit of readings of any array, which starts from its readings.
std::string BlockyOfReadingsInWords(const InterpretedOptions& o) {
  std::string words = o.layers.empty() || o.layers == "auto"
                          ? "layer count chosen for each sounding"
                          : o.layers + " layers";
  words += ", each reading fitted with its own electrodes, weighted by its error where it has one";
  words += o.bottom ? ", bottom layer fixed at " + Number(*o.bottom) + " ohm-m"
                    : ", bottom resistivity free";
  if (o.metres) words += ", spacings in feet converted to metres";
  return words;
}

// How interpret's options made a model of `method`, in words.
std::string OptionsInWords(const std::string& method, const InterpretedOptions& o) {
  std::string cycle = o.layersPerCycle ? Number(*o.layersPerCycle) : "8";
  std::string shift = o.shift ? "depth shift " + Number(*o.shift) : "depth shift searched";
  std::string words;
  if (method == "occam")
    return std::string(
               "the smoothest earth of many thin layers that fits to its target (chi-squared "
               "per reading 1 for readings with errors, else the stated RMS)") +
           (o.metres ? ", spacings in feet converted to metres" : "");
  if (method == "blocky") {
    words = o.layers.empty() || o.layers == "auto" ? "layer count chosen for each sounding"
                                                   : o.layers + " layers";
    words += ", started from the smooth model of " + cycle + " layers a decade and " + shift;
  } else if (method == "line") {
    words = o.layers.empty() || o.layers == "auto" ? "one layer count for the line"
                                                   : o.layers + " layers";
    words +=
        ", the soundings fitted together from their blocky fits, each value tied to its "
        "neighbours' within a factor " +
        (o.lateral ? Number(*o.lateral) : std::string("1.3")) + " (lateral), linearised ranges";
  } else {
    words = cycle + " layers a decade, " + shift;
  }
  words += o.bottom ? ", bottom layer fixed at " + Number(*o.bottom) + " ohm-m"
                    : ", bottom resistivity free";
  if (o.metres) words += ", spacings in feet converted to metres";
  return words;
}

std::string MethodNote(const ReportInputs& inputs) {
  if (!inputs.interpreted)
    return "read from the LYR files, whose method is not recorded; the filter's curve is drawn "
           "for models of one layer per digitized point, as the smooth method makes them";
  // One entry for each method and options, in order of first appearance.
  struct Run {
    std::string method, options;
    int count;
  };
  std::vector<Run> runs;
  for (const InterpretedSounding& s : inputs.interpreted.value()) {
    const std::string method = s.method.empty() ? "not given" : s.method;
    const std::string options = s.options ? OptionsInWords(s.method, *s.options) : "";
    auto it = std::find_if(runs.begin(), runs.end(), [&](const Run& r) {
      return r.method == method && r.options == options;
    });
    if (it == runs.end())
      runs.push_back({method, options, 1});
    else
      ++it->count;
  }
  std::string note = "from " + inputs.jsonName + ":";
  bool first = true;
  for (const Run& run : runs) {
    note += std::string(first ? " " : "; ") + run.method + " method for " +
            std::to_string(run.count) + (run.count == 1 ? " sounding" : " soundings") +
            (run.options.empty() ? "" : " (" + run.options + ")");
    first = false;
  }
  return inputs.interpreted->empty() ? note + " no sounding" : note;
}

}  // namespace

std::vector<double> DenseSpacings(double low, double high) {
  const auto [from, to] = DecadesAround(low, high);
  std::vector<double> spacings;
  constexpr int kPerDecade = 16;
  const int steps = static_cast<int>(std::lround(std::log10(to / from) * kPerDecade));
  for (int k = 0; k <= steps; ++k)
    spacings.push_back(from * std::pow(10.0, static_cast<double>(k) / kPerDecade));
  return spacings;
}

SurveyReport GatherReport(const SurveyFiles& files, const std::string& area,
                          const ReportInputs& inputs, std::vector<std::string>& messages,
                          const std::function<void(std::size_t, std::size_t)>& progress) {
  SurveyReport report;
  report.area = area;
  report.title = inputs.title.empty() ? "Resistivity survey " + area : inputs.title;
  report.date = inputs.date;
  report.positioned = inputs.positions.has_value();
  report.methodNote = MethodNote(inputs);
  report.rangeGiven = inputs.range.has_value();
  if (inputs.range) {
    report.logRhoLow = std::log10(inputs.range->first);
    report.logRhoHigh = std::log10(inputs.range->second);
  }
  DrawSectionFigure(files, area, inputs, report, messages);

  std::vector<bool> used(inputs.interpreted ? inputs.interpreted->size() : 0, false);
  // The JSON's soundings by base name, each in its order: found at once for each file, not by
  // a search of the whole JSON.
  std::map<std::string, std::vector<std::size_t>> byBase;
  for (std::size_t i = used.size(); i-- > 0;)
    byBase[BaseOf((*inputs.interpreted)[i].file)].push_back(i);
  auto interpretedOf = [&](const SoundingFiles& f) -> const InterpretedSounding* {
    const auto found = byBase.find(f.baseName);
    if (found == byBase.end() || found->second.empty()) return nullptr;
    const std::size_t i = found->second.back();
    found->second.pop_back();
    used[i] = true;
    return &(*inputs.interpreted)[i];
  };
  const std::vector<SoundingFiles> all = FilesByNumber(files, area);
  std::vector<const InterpretedSounding*> told(all.size(), nullptr);
  if (inputs.interpreted)
    for (std::size_t i = 0; i < all.size(); ++i) told[i] = interpretedOf(all[i]);
  // Each sounding's files read and its curves computed on all cores, each into its own slot.
  std::vector<ReportSounding> gathered(all.size());
  RunInParallel(
      all.size(), WorkerCount(0, all.size()),
      [&](std::size_t i, int) {
        ReportSounding& r = gathered[i];
        r = GatherSounding(files, all[i], told[i], inputs);
        if (!HasPanel(r, inputs.panels)) {
          // Only a panel draws these; the pseudosection takes the points.
          for (auto* curve : {&r.exactResponse, &r.filterCurve, &r.residuals})
            std::vector<CurvePoint>().swap(*curve);
        }
      },
      progress ? ProgressCallback(
                     [&](std::size_t done, std::size_t count, double) { progress(done, count); })
               : ProgressCallback());
  report.soundings.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const SoundingFiles& f = all[i];
    ReportSounding r = std::move(gathered[i]);
    if (inputs.positions) {
      auto at = inputs.positions->find(f.number);
      if (at == inputs.positions->end()) at = inputs.positions->find(f.baseName);
      if (at != inputs.positions->end()) r.distance = at->second;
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
    TakeInterpreted(j, r);
    r.status = Status::kFailed;
    r.message =
        "its file is not in the directory" + (j.message.empty() ? "" : " (" + j.message + ")");
    report.soundings.push_back(std::move(r));
  }
  // The pseudosection's scale: from what was measured, so that its shades are its own and not
  // squeezed into a part of the models' scale; --range sets both.
  report.pseudoLogRhoLow = report.logRhoLow, report.pseudoLogRhoHigh = report.logRhoHigh;
  if (!inputs.range) {
    double low = std::numeric_limits<double>::infinity(), high = 0;
    for (const ReportSounding& s : report.soundings)
      for (const CurvePoint& p : s.fieldPoints.empty() ? s.digitized : s.fieldPoints)
        if (p.resistivity > 0 && std::isfinite(p.resistivity))
          low = std::min(low, p.resistivity), high = std::max(high, p.resistivity);
    if (high > 0) {
      report.pseudoLogRhoLow = std::log10(low), report.pseudoLogRhoHigh = std::log10(high);
      if (!(report.pseudoLogRhoHigh - report.pseudoLogRhoLow > 1e-6))
        report.pseudoLogRhoLow -= 0.5, report.pseudoLogRhoHigh += 0.5;
    }
  }
  return report;
}

}  // namespace survey
