/*
 * Turns one sounding file into one result row: it reads the points, fits a layered earth to them,
 * saves the model as an LYR file and judges the fit. Points reach a fit either through a
 * PreparedSounding, whose fixed arrays hold a limited, digitized curve, or as a plain list of
 * readings of any length. The smooth interpretation works on the former; the blocky fit of a
 * prepared sounding starts from the smooth model, and occam needs no start. The stages share the
 * result row and a step text naming the stage at work, so an exception caught at the end becomes a
 * failed row that says where it stopped and keeps the figures set so far.
 */
#include "survey/interpret/sounding_interpretation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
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
#include "survey/interpret/readings_fit.h"
#include "survey/interpret/sounding_checks.h"

namespace survey {

using keltra::EarthFromModel;
using keltra::ExactWennerResponse;
using keltra::RmsPercentExact;

namespace {

// JudgeFit compares with these strictly: a misfit of exactly 5 still passes.
constexpr double kWorseThanFilter = 2.0;  // percentage points
constexpr double kMisfitLimit = 5.0;      // percent

// The text is rounded but the tests are not: a misfit of 5.0004 reads "5.000" and is still
// reported as above 5.
std::string Percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The checks, the conversion and the digitizing of a sounding's points as read (its record's
// field arrays, or for a DGT file its digitized ones) in `unit`.
void FinishFieldSounding(keltra::LengthUnit unit, bool digitized, bool metres,
                         PreparedSounding& prepared) {
  keltra::Sounding& s = prepared.sounding;
  prepared.unit =
      std::string(unit == keltra::LengthUnit::kFeet ? keltra::kFeetText : keltra::kMetresText);
  // TidyFieldPoints looks only at the field arrays, so a DGT file's curve is put there first and,
  // once checked and averaged, taken back as the digitized one below.
  if (digitized) keltra::PlotDigitizedCurve(s);
  if (s.pointCount == 0) throw SoundingFailure("the file holds no points");
  // Runs before the conversion, so that notes and failures quote the spacings in the file's own
  // unit, as its reader will find them.
  prepared.notes = TidyFieldPoints(s, unit);
  if (digitized) keltra::TakePlottedCurveAsDigitized(s);
  // prepared.unit changes together with the spacings. It later labels the LYR file and tells the
  // fits whether lengths are in feet, so the two must not part.
  if (metres && unit == keltra::LengthUnit::kFeet) {
    // KELTRA's answer Y to " CONVERT (a) from FEET to METERS ? ".
    keltra::ConvertSpacingsToMetres(s);
    prepared.unit = keltra::kMetresText;
  }
  // A DGT file already holds its digitized curve, so neither the minimum of 3 points nor the
  // digitizing applies to it.
  if (digitized) return;
  // Counted after the averaging: four readings at two spacings are 2 points here and are refused.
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

}  // namespace

// The last case leaves the switch and shares the final return, so every path returns a text and a
// compiler can still warn about a status not listed. MethodText is built the same way.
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
    case Method::kOccam: return "occam";
    case Method::kLine: return "line";
    case Method::kSmooth: break;
  }
  return "smooth";
}

std::string ErrorInWords(const SurveyError& error) { return error.words(); }

// The first test that fails decides the message, so the order matters. With 3.0 through the filter
// and 5.5 exact, the gap of 2.5 is reported, not the 5 % limit. With 4.2 and 5.6 the gap is only
// 1.4, so the last test catches it. The message is overwritten in every case, even cleared for a
// good fit; callers must add their notes afterwards.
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

// Fills prepared step by step and may throw midway; what is set by then stays, and
// InterpretSoundingFile reads the title from it after a failure.
void PrepareSounding(const SurveyFiles& files, const SoundingFile& file, bool metres,
                     PreparedSounding& prepared) {
  if (file.anyArray) {
    const ArrayFile array = ReadArrayFile(files, file, metres);
    if (array.sounding.array != keltra::ArrayKind::kWenner)
      throw SoundingFailure("a " + std::string(keltra::ArrayName(array.sounding.array)) +
                            " sounding has no curve of Wenner spacings to digitize");
    PrepareWennerSounding(array.sounding, metres, prepared);
    return;
  }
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
    // Stored before the unit and the points are checked, so that a sounding refused for either
    // still shows its title in the row.
    s.title = header.title;
    s.pointCount = header.pointCount;
    s.resistivityCount = header.pointCount;
    unitLine = header.unit;
    prepared.pointsInFile = header.pointCount;
    // A count at the limit may mean that the file goes on, so the text is counted again. The true
    // number is what later tells a full curve from a cut one.
    if (header.pointCount == keltra::kMaxPoints)
      prepared.pointsInFile = keltra::SoundingPointCount(text);
  } catch (const SurveyError& error) {
    throw SoundingFailure("reading: " + ErrorInWords(error));
  }
  FinishFieldSounding(UnitOfLineOrFailure(unitLine), file.digitized, metres, prepared);
}

void PrepareWennerSounding(const keltra::ArraySounding& array, bool metres,
                           PreparedSounding& prepared) {
  keltra::Sounding& s = prepared.sounding;
  s.kind = keltra::SoundingKind::kField;
  s.title = array.title;
  // Rows may come in any order; the record holds its points by rising spacing.
  std::vector<std::pair<double, double>> points;
  for (const keltra::ArrayReading& r : array.readings)
    points.emplace_back(keltra::ArraySpacing(keltra::ArrayKind::kWenner, r.electrodes),
                        r.apparentResistivity);
  // Sorted by spacing alone, and stably: readings repeated at one spacing keep their file order
  // and end up adjacent, as TidyFieldPoints needs to average them.
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // The count before the cut and the averaging. Of 60 rows the 45 with the smallest spacings go
  // into the record, and the 60 kept here later makes the smooth row say "read 45 of 60 points".
  prepared.pointsInFile = static_cast<int>(points.size());
  const int held = std::min(prepared.pointsInFile, keltra::kMaxPoints);
  // The record's arrays count from 1, the sorted points from 0. The values narrow to single
  // precision here.
  for (int i = 1; i <= held; ++i) {
    s.spacings[static_cast<std::size_t>(i)] =
        static_cast<float>(points[static_cast<std::size_t>(i - 1)].first);
    s.resistivities[static_cast<std::size_t>(i)] =
        static_cast<float>(points[static_cast<std::size_t>(i - 1)].second);
  }
  s.pointCount = s.resistivityCount = static_cast<std::int16_t>(held);
  FinishFieldSounding(array.unit, false, metres, prepared);
}

// Reads an array sounding and, when metres are asked for, converts the electrode positions
// themselves, so that spacings and segments worked out from them later need no conversion. An
// electrode at infinity stays there when scaled.
ArrayFile ReadArrayFile(const SurveyFiles& files, const SoundingFile& file, bool metres) {
  ArrayFile read;
  try {
    read.sounding = ReadArraySoundingFile(files, file.fileName);
  } catch (const SurveyError& error) {
    throw SoundingFailure("reading: " + ErrorInWords(error));
  } catch (const keltra::EngineError& error) {
    throw SoundingFailure("reading: " + std::string(error.what()));
  }
  const bool toMetres = metres && read.sounding.unit == keltra::LengthUnit::kFeet;
  if (toMetres) {
    for (keltra::ArrayReading& r : read.sounding.readings)
      for (double* x : {&r.electrodes.a, &r.electrodes.b, &r.electrodes.m, &r.electrodes.n})
        *x *= keltra::kMetresPerFoot;
    // The unit must change with the positions: PrepareWennerSounding passes it on to
    // FinishFieldSounding, which would otherwise convert the spacings a second time.
    read.sounding.unit = keltra::LengthUnit::kMetres;
  }
  read.unit = std::string(read.sounding.unit == keltra::LengthUnit::kFeet ? keltra::kFeetText
                                                                          : keltra::kMetresText);
  return read;
}

// Chooses what the few-layer and occam fits see: the field file's points when there is one, else
// the digitized curve already in the record.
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
  // Declared outside the try because the handler below needs the text to word a file that ends
  // early.
  std::string unitLine, text;
  try {
    text = files.read(file.fieldFileName);
    // This call is wanted for the unit line alone. Its fixed arrays are filled and ignored, as the
    // points come from ReadAllSoundingPoints, which has no such limit.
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
  // Called for its checks and its averaging. The notes it returns are dropped, because the row
  // takes its notes from the prepared sounding.
  TidyFieldPoints(spacings, resistivities, unit);
  const bool toMetres = metres && unit == keltra::LengthUnit::kFeet;
  for (std::size_t i = 0; i < spacings.size(); ++i) {
    // KELTRA's conversion, in its single precision.
    points.spacings.push_back(toMetres ? spacings[i] * keltra::kMetresPerFoot : spacings[i]);
    points.resistivities.push_back(resistivities[i]);
  }
  return points;
}

// Measures the model against the digitized curve through the exact response instead of the filter.
// JudgeFit sets the two misfits side by side to see whether a model fits only because of the
// filter.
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
  // The filter's forward model is run with one layer per sample, so a model with another number of
  // layers, such as a blocky one, has no filter curve. The test also keeps n within the fixed
  // arrays below.
  if (n < 1 || n > keltra::kMaxPoints || model.layerCount != n) return std::nullopt;
  keltra::WennerFilter filter;
  keltra::InitWennerFilter(filter);
  keltra::SamplingTables tables;
  keltra::SetUpAbscissae(filter, s.digitizedSpacings[1], n + keltra::kExtraSamples, tables);
  keltra::PointArray thicknesses{}, rhos{}, observed{}, calculated{};
  for (int i = 1; i <= n; ++i) {
    // The model stores depths to the layers' lower edges, the forward model wants thicknesses:
    // depths 2, 5, 9 give 2, 3, 4. The first layer has no depth above it to subtract.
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

// Gives none whenever FilterCurve does, so a caller can tell "no figure" from a misfit of 0.
std::optional<double> FilterMisfit(const keltra::Sounding& s, const keltra::LayeredModel& model) {
  const std::optional<keltra::PointArray> calculated = FilterCurve(s, model);
  if (!calculated) return std::nullopt;
  // The forward model's own figure: its RMS of the same two curves.
  return keltra::RmsPercent(s.digitizedResistivities, *calculated, s.pointCount);
}

// Expects the two misfits already in the result. The file is written before the row is judged, so
// a failed write throws and leaves no verdict behind.
void SaveAndJudge(const SurveyFiles& files, const PreparedSounding& prepared,
                  const keltra::LayeredModel& saved, const SoundingFile& file,
                  const InterpretCommand& command, SoundingResult& result) {
  const keltra::Sounding& s = prepared.sounding;
  if (!command.dryRun)
    WriteLayeredModelFile(files, keltra::ReplaceExtension(s.fileName, "LYR"), s.title,
                          prepared.unit, saved);
  result.status = JudgeFit(result.rmsPercent, result.exactRmsPercent, result.message);
  // Each note goes in front of what is there, so walking them backwards keeps their order: notes A
  // and B before message M give "B; M", then "A; B; M". Notes alone do not change the status.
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

namespace {

// Each point's fit by the model's exact Wenner response, the JSON's residuals.
std::vector<ReadingFit> WennerReadingFits(std::span<const double> spacings,
                                          std::span<const double> observed,
                                          std::span<const double> calculated) {
  // The two empty fields are the segment length and the reading's error, which a plain Wenner
  // curve does not have. Measured 50 against a model's 45 gives a residual of 10 %. The three
  // spans must be equally long, and the measured values not 0.
  std::vector<ReadingFit> fits;
  for (std::size_t i = 0; i < spacings.size(); ++i)
    fits.push_back({spacings[i], std::nullopt, observed[i], calculated[i],
                    100 * (observed[i] - calculated[i]) / observed[i], std::nullopt});
  return fits;
}

// The readings of a Wenner curve's points, for the fits of any array.
std::vector<keltra::Reading> WennerReadings(const FieldPoints& points) {
  std::vector<keltra::Reading> readings;
  for (std::size_t i = 0; i < points.spacings.size(); ++i) {
    // Puts the four electrodes on a line with equal gaps: for a = 10, A is at 0, M at 10, N at 20
    // and B at 30. The final 0 stands for an error that is not known.
    const double a = points.spacings[i];
    readings.push_back({keltra::Electrodes{0, 3 * a, a, 2 * a}, points.resistivities[i], 0});
  }
  return readings;
}

// A reading without an error gets 0, which FitReadingsInto turns back into an empty figure for the
// row.
std::vector<keltra::Reading> ReadingsOf(const keltra::ArraySounding& sounding) {
  std::vector<keltra::Reading> readings;
  for (const keltra::ArrayReading& r : sounding.readings)
    readings.push_back({r.electrodes, r.apparentResistivity, r.relativeError.value_or(0)});
  return readings;
}

// A sounding's readings share one place: the centres of their spreads (the electrodes on the line
// between the outermost) lie within the widest spread. Readings whose centres run further along
// the line are a profile, which a layered earth fits only as an average along it; said in words,
// empty for a sounding.
std::string ProfileNotSounding(const keltra::ArraySounding& sounding) {
  // Starting from opposite infinities lets the first reading set both ends. Without readings the
  // difference is minus infinity, the test below fails and no profile is reported.
  double lowCentre = std::numeric_limits<double>::infinity(), highCentre = -lowCentre;
  double widest = 0;
  for (const keltra::ArrayReading& r : sounding.readings) {
    const keltra::Electrodes& e = r.electrodes;
    // The spread starts from A and M. B and N count only when finite, since a remote electrode
    // would make the width infinite and its centre meaningless.
    double low = std::min(e.a, e.m), high = std::max(e.a, e.m);
    for (double x : {e.b, e.n})
      if (std::isfinite(x)) low = std::min(low, x), high = std::max(high, x);
    lowCentre = std::min(lowCentre, (low + high) / 2);
    highCentre = std::max(highCentre, (low + high) / 2);
    widest = std::max(widest, high - low);
  }
  // Electrodes at 0, 10, 20, 30 have their centre at 15 and spread 30. If another reading of that
  // width is centred at 60, the centres run over 45, more than 30, and the readings are called a
  // profile.
  if (!(highCentre - lowCentre > widest)) return {};
  const char* unit = sounding.unit == keltra::LengthUnit::kFeet ? "ft" : "m";
  char words[200];
  std::snprintf(words, sizeof words,
                "the readings' centres run over %g %s along the line, more than the widest "
                "reading spreads (%g %s): a profile, whose layers are an average along it",
                highCentre - lowCentre, unit, widest, unit);
  return words;
}

// The blocky or occam fit of readings into the row, its LYR file saved.
void FitReadingsInto(const SurveyFiles& files, std::span<const keltra::Reading> readings,
                     keltra::ArrayKind array, const std::string& lyrName, const std::string& title,
                     const std::string& unit, const InterpretCommand& command,
                     const std::vector<SoundingPrior>& priors, SoundingResult& result,
                     std::string& step) {
  // step belongs to the caller, whose handlers put it before the message. It must be set before
  // the call that may throw, or the row names the wrong stage.
  step = "fitting:";
  result.points = static_cast<int>(readings.size());
  const ReadingsFit fit =
      FitReadings(readings, array, command, EnginePriors(priors, 0, unit == keltra::kFeetText));
  // This fit gives a single misfit, so both columns show the same figure.
  result.rmsPercent = result.exactRmsPercent = fit.rmsPercent;
  result.passes = 1;
  result.chiSquaredPerReading = fit.chiSquaredPerReading;
  result.rangeThresholdChiSquared = fit.rangeThresholdChiSquared;
  result.rangeThresholdPercent = fit.rangeThresholdPercent;
  // fit.calculated runs parallel to readings, one value for each in the same order. A segment
  // length or an error that is not above 0 is left empty, so that it does not pass for a measured
  // 0.
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const keltra::Reading& r = readings[i];
    const double segment = keltra::SegmentLength(array, r.electrodes);
    result.readings.push_back(
        {keltra::ArraySpacing(array, r.electrodes),
         segment > 0 ? std::optional<double>(segment) : std::nullopt, r.apparentResistivity,
         fit.calculated[i],
         100 * (r.apparentResistivity - fit.calculated[i]) / r.apparentResistivity,
         r.relativeError > 0 ? std::optional<double>(100 * r.relativeError) : std::nullopt});
  }
  result.layers = static_cast<int>(fit.layers.size());
  result.layerValues = fit.layers;
  const double doi = ReadingsDoi(readings, ModelOfLayers(fit.layers), fit.rmsPercent);
  // The depth comes out in the model's unit but the row's field is in metres: 100 ft is stored as
  // about 30.5.
  result.doiMetres = unit == keltra::kFeetText ? doi * keltra::kMetresPerFootExact : doi;
  if (command.method == Method::kBlocky)
    result.ranges = fit.linearisedRanges ? "linearised" : "profiled";
  if (!command.dryRun) {
    step = "saving " + lyrName + ":";
    WriteLayeredModelFile(files, lyrName, title, unit, fit.saved);
  }
  // The fit brings its own verdict, so JudgeFit is not used on this path. The message replaces any
  // earlier one; callers put their notes in front afterwards.
  result.status = fit.status;
  result.message = fit.message;
}

}  // namespace

// Returns a row for every sounding instead of throwing for a bad one: whatever derives from
// std::exception is caught below and becomes a failed status with a message. One unreadable file
// therefore need not stop the caller's other soundings.
SoundingResult InterpretSoundingFile(const SurveyFiles& files, const SoundingFile& file,
                                     const InterpretCommand& command,
                                     const std::vector<SoundingPrior>& priors) {
  SoundingResult result;
  result.file = file.fileName;
  result.method = command.method;
  std::string step = "reading:";
  PreparedSounding prepared;
  // A view of the sounding that PrepareSounding fills later, not a copy; that is why its title can
  // be read even after a failure.
  const keltra::Sounding& s = prepared.sounding;
  const std::string lyrName = file.baseName + ".LYR";
  try {
    std::optional<ArrayFile> array;
    if (file.anyArray) {
      array = ReadArrayFile(files, file, command.metres);
      // The row's descriptive fields are set before the method is checked, so that a refused
      // sounding still shows its title, array and number of readings.
      result.title = array->sounding.title;
      result.array = keltra::ArrayName(array->sounding.array);
      result.points = static_cast<int>(array->sounding.readings.size());
      result.x = array->sounding.x;
      result.y = array->sounding.y;
      result.elevation = array->sounding.elevation;
      result.date = array->sounding.date;
      const bool wenner = array->sounding.array == keltra::ArrayKind::kWenner;
      if (command.method == Method::kSmooth && !wenner)
        throw SoundingFailure("the smooth method is KELTRA's Wenner filter and cannot take " +
                              (array->sounding.array == keltra::ArrayKind::kGeneral
                                   ? std::string("electrodes that make no Wenner array")
                                   : "a " + result.array + " sounding") +
                              ": interpret it with --method blocky or --method occam");
      // A Wenner sounding without errors is fitted as its FLD file would be, from the smooth
      // interpretation; the rest by the fits of any array.
      if (command.method == Method::kOccam || !wenner || array->sounding.hasErrors()) {
        const std::vector<keltra::Reading> readings = ReadingsOf(array->sounding);
        FitReadingsInto(files, readings, array->sounding.array, lyrName, array->sounding.title,
                        array->unit, command, priors, result, step);
        if (const std::string profile = ProfileNotSounding(array->sounding); !profile.empty()) {
          // Put in front, as it bears on how the whole model is to be read. Only an ok is lowered
          // to check; any other status stays.
          result.message = profile + (result.message.empty() ? "" : "; ") + result.message;
          if (result.status == Status::kOk) result.status = Status::kCheck;
        }
        return result;
      }
      PrepareWennerSounding(array->sounding, command.metres, prepared);
    } else {
      try {
        PrepareSounding(files, file, command.metres, prepared);
      } catch (const SoundingFailure&) {
        // The row needs UTF-8, while s.title keeps the file's own bytes for the LYR file. The
        // title is set here too because the throw skips the assignment after the try.
        result.title = Cp437ToUtf8(s.title);
        throw;
      }
      result.title = Cp437ToUtf8(s.title);
    }
    // The count after averaging and the record's limit. The blocky and occam fits replace it with
    // the number of points they really take.
    result.points = s.pointCount;
    if (command.method == Method::kOccam) {
      // Occam needs no smooth start: it fits the field points (a DGT file's digitized ones).
      const FieldPoints points = PointsToFit(files, file, command.metres, s);
      FitReadingsInto(files, WennerReadings(points), keltra::ArrayKind::kWenner, lyrName, s.title,
                      prepared.unit, command, {}, result, step);
      // FitReadingsInto has just overwritten the message, so the notes from preparing the sounding
      // can only be added now.
      for (auto note = prepared.notes.rbegin(); note != prepared.notes.rend(); ++note)
        result.message = *note + (result.message.empty() ? "" : "; ") + result.message;
      return result;
    }
    if (array && array->sounding.hasErrors())
      prepared.notes.push_back("the smooth method does not weigh the readings' errors");

    step = "interpreting:";
    const keltra::InterpretationResult fit = keltra::InterpretSounding(s, command.options);
    step = "checking:";
    result.exactRmsPercent = ExactMisfit(s, fit.model);
    result.rmsPercent = fit.fieldCurveRms;
    // One pass when the smoothed pass was not run, two when it was.
    result.passes = fit.smoothedPassEnd == keltra::PassEnd::kNotRun ? 1 : 2;
    // The model to save and the layers to show begin as the smooth ones; the blocky branch below
    // replaces both, so the code after it serves either method.
    keltra::LayeredModel saved = fit.model;
    std::vector<LayerValues> layers = LayersOfModel(fit.model);
    {
      std::vector<double> spacings, observed;
      for (int i = 1; i <= s.pointCount; ++i) {
        spacings.push_back(s.digitizedSpacings[static_cast<std::size_t>(i)]);
        observed.push_back(s.digitizedResistivities[static_cast<std::size_t>(i)]);
      }
      // Compared at the digitized samples, which the smooth model was fitted to, not at the field
      // readings.
      result.readings = WennerReadingFits(spacings, observed,
                                          ExactWennerResponse(EarthFromModel(fit.model), spacings));
    }
    if (command.method == Method::kBlocky) {
      step = "fitting:";
      FieldPoints points;
      if (array) {
        // Every reading, not only the 45 a sounding record holds.
        for (const keltra::ArrayReading& r : array->sounding.readings) {
          points.spacings.push_back(keltra::ArraySpacing(keltra::ArrayKind::kWenner, r.electrodes));
          points.resistivities.push_back(r.apparentResistivity);
        }
      } else {
        points = PointsToFit(files, file, command.metres, s);
      }
      // The row counts the points fitted, also when the fit refuses them.
      result.points = static_cast<int>(points.spacings.size());
      const bool feet = prepared.unit == keltra::kFeetText;
      // The smooth model is handed in as the start, which is why the smooth interpretation runs
      // first even when blocky was asked for.
      const BlockyFit blocky = FitBlocky(points.spacings, points.resistivities, fit.model, command,
                                         command.layers, EnginePriors(priors, 0, feet));
      result.rmsPercent = result.exactRmsPercent = blocky.exactRmsPercent;
      result.rangeThresholdPercent = blocky.thresholdPercent;
      // Replaces the residuals of the smooth curve: from here the rows are the field points with
      // the blocky model's values, matching result.points.
      result.readings = WennerReadingFits(points.spacings, points.resistivities, blocky.calculated);
      layers = blocky.layers;
      saved = blocky.saved;
      result.doiMetres = feet ? blocky.doi * keltra::kMetresPerFootExact : blocky.doi;
      result.ranges = blocky.linearisedRanges ? "linearised" : "profiled";
    }
    // Must come before the move on the next line, which leaves layers without a size to rely on.
    result.layers = static_cast<int>(layers.size());  // from here on the row has its figures
    result.layerValues = std::move(layers);

    if (!command.dryRun) {
      // If writing fails, the row turns to failed but keeps the misfits and layers set above, and
      // the message names the file.
      step = "saving " + lyrName + ":";
      WriteLayeredModelFile(files, lyrName, s.title, prepared.unit, saved);
    }
    // After a blocky fit both misfits are one figure, so the gap between them is 0 and only the
    // finite test and the 5 % limit can speak.
    result.status = JudgeFit(result.rmsPercent, result.exactRmsPercent, result.message);
    for (auto note = prepared.notes.rbegin(); note != prepared.notes.rend(); ++note)
      result.message = *note + (result.message.empty() ? "" : "; ") + result.message;
    // The blocky fit of an FLD file or a table has read every point; the smooth one only the
    // first 45.
    const bool everyPointFitted =
        command.method != Method::kSmooth && (!file.fieldFileName.empty() || array);
    // 60 points in the file and a smooth fit give "read 45 of 60 points" and at best a check; a
    // blocky fit of the same field file took all 60 and gets no such remark.
    if (prepared.pointsInFile > keltra::kMaxPoints && !everyPointFitted) {
      // The rest of the curve is not in the model: the row must not say ok.
      result.message = "read " + std::to_string(keltra::kMaxPoints) + " of " +
                       std::to_string(prepared.pointsInFile) +
                       " points, as many as a sounding holds" +
                       (result.message.empty() ? "" : "; ") + result.message;
      if (result.status == Status::kOk) result.status = Status::kCheck;
    }
  } catch (const SoundingFailure& failure) {
    // The handlers are tried in order, so the special ones must stand before std::exception. A
    // SoundingFailure is already a full sentence and goes in alone; the others get the step in
    // front, as in "interpreting: ...".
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
