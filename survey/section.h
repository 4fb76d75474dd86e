#pragma once

// A survey's layered models as one resistivity section: the models read as MORDAX reads them,
// their contour depths found by MORDAX's own code, and the picture laid out as a list of shapes
// that the PNG and the SVG writers both draw, so the two pictures agree.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "keltra/contour_depths.h"
#include "platform/file_system.h"
#include "survey/colour_map.h"

namespace survey {

/// One sounding's model in the section.
struct SectionColumn {
  std::string number;          // the sounding number, shown above the column
  std::string fileName;        // the LYR file
  double distance = 0;         // along the profile, metres (the column's index without positions)
  std::vector<double> depths;  // interfaces, in the section's unit; one fewer than layers
  std::vector<double> resistivities;  // ohm-m
  /// Where the model's resistivity-depth curve passes each contour value, in the order MORDAX
  /// finds them, and whether the resistivity rises with depth there.
  struct Crossing {
    double depth = 0, value = 0;
    bool rising = false;
  };
  std::vector<Crossing> crossings;
};

struct Section {
  std::string title;        // the survey directory's name
  std::string depthUnit;    // "METERS" or "FEET" (mixed units are drawn in metres)
  bool positioned = false;  // distances from a positions file
  std::vector<SectionColumn> columns;
};

/// Reads the LYR models of the directory on drive S of `files` in order of sounding number (or of
/// distance when `positions` maps sounding numbers to metres). Models that cannot be read, that
/// MORDAX refuses, or that have no position are left out, each with a line in `messages`.
Section LoadSection(platform::FileSystem& files, const std::string& directoryName,
                    const mordax::ContourValues& contours,
                    const std::optional<std::map<std::string, double>>& positions,
                    std::vector<std::string>& messages);

/// Reads "number,distance_m" lines; blank lines, lines starting with "#" and a first line whose
/// distance is not a number (a header) are skipped. Throws std::runtime_error naming the line
/// of anything else that is not a number and a distance, or a number given twice.
std::map<std::string, double> ParsePositions(const std::string& text);

/// The geometry of the picture, in pixels from the top left.
struct SectionLayout {
  int width = 0, height = 0;
  int plotLeft = 0, plotTop = 0, plotWidth = 0, plotHeight = 0;
  int barLeft = 0, barWidth = 0;
  double depthTop = 1, depthBottom = 10;  // the depth axis, logarithmic
  double logRhoLow = 0, logRhoHigh = 1;   // the colour scale, log10 ohm-m
  std::vector<double> columnLeft, columnRight, columnCentre;

  double DepthY(double depth) const;  // pixel row of a depth
  Rgb ColourOf(double resistivity) const;
  double ResistivityAtBarY(double y) const;
};
SectionLayout LayOutSection(const Section& section);

/// What the picture is made of, in the order drawn.
struct Shape {
  enum class Kind { kRect, kLine, kText };
  Kind kind = Kind::kRect;
  double x0 = 0, y0 = 0, x1 = 0,
         y1 = 0;  // rect corners, line ends, text anchor (x0, y0 baseline-top)
  Rgb colour;
  double lineWidth = 1;
  std::string text;
  enum class Anchor { kStart, kMiddle, kEnd } anchor = Anchor::kStart;
  bool boxed = false;  // text on a white box
  std::string group;   // what it belongs to, for the SVG's structure ("layers", "contours", ...)
};

/// Text cells of the picture's font: 8 x 14 pixels.
inline constexpr int kCharWidth = 8;
inline constexpr int kCharHeight = 14;

std::vector<Shape> DrawSection(const Section& section, const SectionLayout& layout);

}  // namespace survey
