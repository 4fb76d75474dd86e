#pragma once

// One sounding of a survey: read, digitized and interpreted exactly as KELTRA does with the same
// options, its LYR file saved as KELTRA saves it, and its model checked against the exact
// layered-earth response.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "keltra/array_sounding.h"
#include "keltra/detail/sounding.h"
#include "survey/files/survey_directory.h"
#include "survey/interpret/blocky_fit.h"
#include "survey/interpret/interpret_options.h"
#include "survey/interpret/prior_file.h"

namespace survey {

enum class Status { kOk, kCheck, kFailed };
std::string_view StatusText(Status status);

/// One reading as the model fits it: the JSON's and the report's residuals.
struct ReadingFit {
  double spacing = 0;             // the array's spacing (a, AB/2, ...: keltra::ArraySpacing)
  std::optional<double> segment;  // MN/2, the dipoles' length ...; none for arrays of one segment
  double observed = 0, calculated = 0;  // apparent resistivities, ohm-m
  double residualPercent = 0;           // 100 (observed - calculated) / observed
  std::optional<double> errorPercent;   // the reading's error, when its file gives one
};

/// One row of the table.
struct SoundingResult {
  std::string file;  // the file interpreted, as it stands on the disk
  std::string title;
  int points = 0;  // digitized points interpreted
  int layers = 0;
  int passes = 0;              // interpretation passes run: 1, or 2 with the smoothed pass
  double rmsPercent = 0;       // the kept model against the digitized curve, through the filter
  double exactRmsPercent = 0;  // the same model's exact response against the digitized curve
  Status status = Status::kFailed;
  std::string message;  // why it failed, or what to check; empty when ok
  Method method = Method::kSmooth;
  std::vector<LayerValues> layerValues;  // the model saved (blocky: as fitted, with ranges)
  std::string array = "wenner";          // keltra::ArrayName of the sounding's array
  /// Chi-squared per reading of the model, for readings with errors; the blocky fit's threshold
  /// of its ranges in the same measure (or, without errors, in RMS per cent).
  std::optional<double> chiSquaredPerReading, rangeThresholdChiSquared, rangeThresholdPercent;
  std::vector<ReadingFit> readings;  // what the model was fitted or checked against
  /// Where and when the sounding was made, as a sounding file of any array says (its x, y,
  /// elevation and date); none for FLD and DGT files.
  std::optional<double> x, y, elevation;
  std::string date;
  /// blocky, line and occam: the depth of investigation from the model's sensitivity, metres.
  std::optional<double> doiMetres;
  /// How the ranges were found: "profiled" (blocky), "linearised" (line, or blocky with priors).
  std::string ranges;
};

/// The status rule: `check` when either misfit is above 5 %, or the exact one is more than 2
/// percentage points worse than the filter's; otherwise `ok`.
Status JudgeFit(double rmsPercent, double exactRmsPercent, std::string& message);

/// Why a sounding cannot be interpreted, in words.
class SoundingFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A sounding of the directory read, converted and digitized as the interpretation takes it.
struct PreparedSounding {
  keltra::Sounding sounding;       // digitized: pointCount, the digitized and the plotted arrays
  std::string unit;                // of its spacings, as its LYR file writes it
  std::vector<std::string> notes;  // what was done to its points, in sentences
  int pointsInFile = 0;            // beyond the 45 a sounding holds, the rest are not read
};

/// Reads `sounding` from the directory of `files` into `prepared`; a field curve is digitized (a
/// Wenner sounding file of any array too; one of another array is a SoundingFailure). With
/// `metres`, spacings in feet are converted first. Throws SoundingFailure, with what was read
/// so far (the title) left in `prepared`.
void PrepareSounding(const SurveyFiles& files, const SoundingFile& sounding, bool metres,
                     PreparedSounding& prepared);

/// The misfit of `model`'s exact response against the digitized curve of `digitized`, percent.
double ExactMisfit(const keltra::Sounding& digitized, const keltra::LayeredModel& model);

/// The filter's calculated curve of `model` at the digitized spacings (elements 1..pointCount);
/// none for a model whose layers are not one per digitized point, or that the filter cannot take.
std::optional<keltra::PointArray> FilterCurve(const keltra::Sounding& digitized,
                                              const keltra::LayeredModel& model);

/// The misfit of `model` through the filter, as the interpretation reports it; none where there
/// is no filter curve.
std::optional<double> FilterMisfit(const keltra::Sounding& digitized,
                                   const keltra::LayeredModel& model);

struct FieldPoints {
  std::vector<double> spacings, resistivities;
};

/// A Wenner sounding of any file (a table or the unified format) as KELTRA's record takes it:
/// its readings' spacings and apparent resistivities as field points, checked and digitized as
/// PrepareSounding does an FLD file's. Throws SoundingFailure.
void PrepareWennerSounding(const keltra::ArraySounding& sounding, bool metres,
                           PreparedSounding& prepared);

/// The readings of a sounding file of any array read from the directory, spacings in feet
/// converted to metres with `metres`, and the unit text its LYR file writes. Throws
/// SoundingFailure naming the fault.
struct ArrayFile {
  keltra::ArraySounding sounding;
  std::string unit;
};
ArrayFile ReadArrayFile(const SurveyFiles& files, const SoundingFile& file, bool metres);

/// The points the blocky method fits: the FLD file's (converted to metres as the interpreted
/// sounding `digitized` is), else the digitized curve's. Throws SoundingFailure.
FieldPoints PointsToFit(const SurveyFiles& files, const SoundingFile& file, bool metres,
                        const keltra::Sounding& digitized);

/// Interprets one sounding of the directory on drive S of `files`, by the command's method (blocky:
/// the points of its FLD file when it has one, else of its DGT file; with `priors`, the sounding's
/// own, as terms of its fit). Every failure is told in the result, never thrown. Writes
/// `<base name>.LYR` unless `command.dryRun`.
SoundingResult InterpretSoundingFile(const SurveyFiles& files, const SoundingFile& sounding,
                                     const InterpretCommand& command,
                                     const std::vector<SoundingPrior>& priors = {});

/// The end of a few-layer sounding's interpretation: its LYR file saved (unless a dry run), its
/// status judged, the notes of its points and of points not read put before its message.
void SaveAndJudge(const SurveyFiles& files, const PreparedSounding& prepared,
                  const keltra::LayeredModel& saved, const SoundingFile& file,
                  const InterpretCommand& command, SoundingResult& result);

/// A file's failure in words, for the message column; the engine's failures come with their own
/// words.
std::string ErrorInWords(const SurveyError& error);

}  // namespace survey
