#pragma once

// What a survey's HTML report shows, as plain values: gathered from the directory (and the
// interpretation's JSON) by report_gathering, drawn by html_report and report_plots. Nothing here
// reads a file, so the drawing can be tested on values made up for the purpose.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keltra/electrodes.h"
#include "survey/interpret/blocky_fit.h"
#include "survey/interpret/sounding_interpretation.h"

namespace survey {

/// The widest picture the report draws at its own size, in CSS pixels: within its page's column
/// (at most 960) on a screen, and about the printed page's width.
inline constexpr int kReportPageWidth = 928;

/// Whether the range's side `side` ("resistivity_min", "bottom_max", ...) reached the limit of
/// the search: the value could go at least that far.
inline bool IsUnbounded(const LayerValues& layer, std::string_view side) {
  for (const std::string& s : layer.unbounded)
    if (s == side) return true;
  return false;
}

/// A point of a curve: spacing (or depth) in the sounding's unit, apparent resistivity in ohm-m.
struct CurvePoint {
  double spacing = 0;
  double resistivity = 0;
};

/// The readings of one segment of a sounding of any array (one MN/2 of a Schlumberger sounding,
/// one dipole length of a dipole-dipole one), with the model's exact response along it.
struct ReportSegment {
  std::string name;                            // "MN/2 = 0.5 m"; empty for an array of one segment
  std::vector<CurvePoint> points;              // the readings, by rising spacing
  std::vector<keltra::Electrodes> electrodes;  // each reading's
  std::vector<CurvePoint> response;  // the model's exact response over the segment's spacings
  std::vector<CurvePoint> residuals;
};

struct ReportSounding {
  std::string number;  // the sounding number, as the section shows it
  std::string file;    // the file its points come from, as it stands on the disk
  std::string title;
  std::string method;    // "smooth", "blocky", or empty when not recorded
  std::string options;   // what the method was run with, in words; empty when not recorded
  std::string array;     // the electrode array of its readings ("Wenner"), as its data give it
  std::string dataDate;  // when it was measured, as its file gives it; empty when it does not
  std::string unit;      // "m" or "ft": the spacings' and depths' unit
  Status status = Status::kFailed;
  std::string message;  // why it failed or what to check
  /// The JSON's figures no longer hold: the residuals computed now disagree with its misfit, or
  /// the sounding's file changed after it.
  bool stale = false;
  std::optional<int> points;  // points the model was fitted to
  std::optional<double> rmsPercent, exactRmsPercent;
  std::optional<double> distance;  // along the line, metres, from the positions file

  std::vector<CurvePoint> fieldPoints;    // as measured (the FLD file)
  std::vector<CurvePoint> digitized;      // the curve read off at 1/8 decade (the DGT file)
  std::vector<CurvePoint> exactResponse;  // the model's exact response, densely sampled
  std::vector<CurvePoint> filterCurve;    // the filter's calculated curve (smooth models)
  /// The model from the surface down; ranges where known (the blocky method's JSON); empty
  /// when there is none.
  std::vector<LayerValues> layers;
  /// 100 x (measured - exact) / measured at each point the residuals are taken at: the field
  /// points, or the digitized ones of a sounding without field points.
  std::vector<CurvePoint> residuals;
  std::string spacingName = "a";  // what its spacings are: "a", "AB/2" ... (ArraySpacingName)
  /// A sounding file of any array: its readings by segment, each drawn as its own curve (the
  /// field points then hold every reading); empty for FLD and DGT files.
  std::vector<ReportSegment> segments;
  /// Fitted reading by reading by the blocky method (another array than Wenner, or readings with
  /// errors), not from the smooth model.
  bool ownElectrodes = false;
};

struct SurveyReport {
  std::string area;               // the survey area (the directory's name)
  std::string title;              // the report's title: --title, else one made from the area
  std::string date;               // of the report, YYYY-MM-DD
  std::string methodNote;         // how the models were made
  std::string sectionSvg;         // the section as `section` draws it; empty when it has no column
  bool sectionIsPicture = false;  // sectionSvg is a PNG in an <img> (a line of many columns)
  std::string sectionNote;        // why there is no section, or what it left out
  bool positioned = false;        // distances from a positions file
  double logRhoLow = 0, logRhoHigh = 1;  // the section's colour scale, log10 ohm-m
  /// The measured pseudosection's own scale, from its readings (both --range's when given).
  double pseudoLogRhoLow = 0, pseudoLogRhoHigh = 1;
  bool rangeGiven = false;                // --range set both scales
  std::vector<ReportSounding> soundings;  // in order of sounding number
};

}  // namespace survey
