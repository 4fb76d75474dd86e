#pragma once

// Everything the HTML report shows, gathered from a survey directory: each sounding's field
// points, digitized curve and layered model (from its files, or the interpretation's JSON when
// given), the model's exact response and filter curve recomputed, its residuals, its status;
// and the section as `section` draws it.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "keltra/detail/contour_curve.h"
#include "keltra/detail/contour_values.h"
#include "survey/command_line.h"
#include "survey/interpret/interpretation_json.h"
#include "survey/report/report_contents.h"

namespace survey {

struct ReportInputs {
  std::string title;  // empty: made from the survey area
  std::string date;   // YYYY-MM-DD
  keltra::ContourValues contours;
  std::optional<std::map<std::string, double>> positions;       // sounding number to metres
  std::optional<std::pair<double, double>> range;               // the colour scale, ohm-m
  std::optional<std::vector<InterpretedSounding>> interpreted;  // from --json
  std::string jsonName;  // the JSON file's name, for the header
  std::optional<std::filesystem::file_time_type> jsonModified;  // when the JSON was written
  Panels panels = Panels::kAll;  // a sounding without a panel keeps no curves but its points
};

/// The report of the directory on drive S of `files` (its name as KELTRA gives it: `area`).
/// Every sounding file and every model file appears once, in order of sounding number, and so
/// does every sounding of the JSON; what could not be read is its sounding's `failed` message.
/// Lines for standard error (models the section left out, JSON entries without a file) go to
/// `messages`.
/// `progress` (when given) is told the soundings gathered of all as they are.
SurveyReport GatherReport(const SurveyFiles& files, const std::string& area,
                          const ReportInputs& inputs, std::vector<std::string>& messages,
                          const std::function<void(std::size_t, std::size_t)>& progress = {});

/// The exact response's sample spacings for a plot from `low` to `high`: 16 a decade over the
/// decades that hold them.
std::vector<double> DenseSpacings(double low, double high);

}  // namespace survey
