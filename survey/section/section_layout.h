#pragma once

// Where everything of the section stands on the picture: the frame, the depth and distance
// scales, the colour scale, and each column's left and right edges.

#include <string>
#include <utility>
#include <vector>

#include "survey/section/colour_map.h"
#include "survey/section/section.h"

namespace survey {

/// The size of the legend's text, which the layout measures to fit it in the picture's width.
inline constexpr double kLegendTextSize = 11;
/// The size of the numbers and misfits over and under the columns.
inline constexpr double kColumnTextSize = 11;
/// Columns narrower than this (pixels) get depth-range bands instead of bars.
inline constexpr double kLeastBarColumn = 14;

/// One entry of the legend under the picture and where it stands.
struct LegendEntry {
  enum class Mark { kNone, kHatched, kFailed };
  std::string text;
  bool check = false;       // set in the colour that marks `check` columns
  Mark mark = Mark::kNone;  // a sample drawn before the text
  double x = 0;             // its left end
  double baseline = 0;
};

/// The geometry of the picture, in pixels from the top left.
struct SectionLayout {
  int width = 0, height = 0;
  int plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
  int barLeft = 0, barWidth = 0;
  DepthScale depthScale = DepthScale::kLinear;
  double depthTop = 0, depthBottom = 10;  // the depth axis, in the section's unit
  double depthStep = 0;                   // between round ticks of a linear axis
  double logRhoLow = 0, logRhoHigh = 1;   // the colour scale, log10 ohm-m
  /// The columns' edges and centres, in whole pixels so that neighbours join without a seam.
  std::vector<double> columnLeft, columnRight, columnCentre;
  /// Stretches of the profile with no sounding: wider than three times the usual spacing.
  std::vector<std::pair<double, double>> gaps;  // left and right, pixels
  /// Distances (metres, or the column's index) at the frame's left and right edges.
  double distanceLeft = 0, distanceRight = 1;
  /// On as many lines as the picture's width needs, so that no entry runs off its edge.
  std::vector<LegendEntry> legend;
  /// Every how many columns a sounding's number and misfit are written: 1, or more where the
  /// columns are narrower than their texts.
  std::size_t labelEvery = 1;
  /// Columns too narrow for bars: the depth ranges are drawn as light bands along the line.
  bool rangeBands = false;
  /// Every model is of a few layers: their interfaces are drawn, not contours, which would all
  /// fall on the interfaces.
  bool interfacesOnly = false;

  double DepthY(double depth) const;        // pixel row of a depth, held to the frame
  double DistanceX(double distance) const;  // pixel column of a distance
  Rgb ColourOf(double resistivity) const;   // held to the colour scale's ends
  double ResistivityAtBarY(double y) const;
};

/// How far along the line each of its distances (distinct, increasing) reaches, (from, to):
/// halfway to its neighbours, and half the usual spacing (the median step) into a gap (a step
/// wider than three usual ones) or beyond the ends. The section's columns and the report's
/// pseudosection are both laid out so.
std::vector<std::pair<double, double>> DistanceExtents(const std::vector<double>& distinct);

/// The layout of `section` drawn with `options`.
SectionLayout LayOutSection(const Section& section, const SectionOptions& options);

/// Round values of a 1-2-5 sequence from `low` to `high`: the step of about `count` ticks.
double RoundStep(double span, int count);

/// Values m x 10^k (m from `mantissas`) within [low, high], low > 0.
std::vector<double> LogTicks(double low, double high, std::vector<double> mantissas);

}  // namespace survey
