#pragma once

// A survey's layered models as one resistivity section: what the drawing receives (one column
// per model, with its contour crossings, its misfit and what its sounding can see) and the two
// calls that turn it into a picture. Loading, placing, laying out and drawing live in
// section_loading, section_positions, section_layout and section_drawing.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace survey {

/// One sounding's model in the section. Depths are in the section's unit.
struct SectionColumn {
  std::string number;          // the sounding number, shown above the column
  std::string fileName;        // the LYR file
  double distance = 0;         // along the profile, metres (the column's index without positions)
  std::vector<double> depths;  // interfaces; one fewer than layers
  std::vector<double> resistivities;  // ohm-m
  /// Where the model's resistivity-depth curve passes each contour value, in the order MORDAX
  /// finds them, and whether the resistivity rises with depth there.
  struct Crossing {
    double depth = 0, value = 0;
    bool rising = false;
  };
  std::vector<Crossing> crossings;
  /// How deep the sounding sees: half its largest spacing (of another array than Wenner: its
  /// widest reading's median depth of investigation, `medianDepth`), or its model's depth of
  /// investigation from interpret's JSON (`seenFromModel`); 0 when its sounding is not known.
  /// Below it the column is greyed and carries no contour.
  double visibleDepth = 0;
  bool medianDepth = false;
  bool seenFromModel = false;
  /// The model's exact misfit against its digitized curve, percent; none without the sounding.
  std::optional<double> exactRmsPercent;
  bool check = false;  // the status rule says `check`
  /// How far each interface could move and still fit (top, bottom), one per interface in
  /// order; empty when not known. Drawn as a bar across the interface's depth, or as a light
  /// band where the columns are too narrow for bars.
  std::vector<std::pair<double, double>> depthRanges;
  /// One per layer: the value is not resolved (it sits at the fit's limit, or its range is open
  /// on a side). Drawn hatched and faded, and left out of the automatic colour scale.
  std::vector<bool> unresolved;
  /// A few layers saved in parts (the blocky method's), not one layer per digitized point.
  bool fewLayers = false;
  /// A sounding with no model to draw (it failed, or was not interpreted): its place is marked
  /// and `failure` says why.
  bool failed = false;
  std::string failure;
  /// A line model's interfaces as interpret's JSON has them (the LYR file holds thin parts
  /// beside each), and those of them a prior set or drew; empty when not known.
  std::vector<double> interfaces;
  std::vector<double> priorDepths;
};

enum class DepthUnit { kMetres, kFeet };

struct Section {
  /// The columns that hold a model, which a section needs at least one of.
  std::size_t ModelCount() const;

  std::string title;                         // the survey directory's name
  DepthUnit depthUnit = DepthUnit::kMetres;  // mixed units are drawn in metres
  bool positioned = false;                   // distances from a positions file
  /// The models were fitted as one line: their interfaces are joined from column to column, with
  /// their ranges as bands.
  bool lineModel = false;
  std::vector<SectionColumn> columns;  // in order of distance
};

enum class DepthScale { kLinear, kLog };

/// How the section is drawn.
struct SectionOptions {
  DepthScale depthScale = DepthScale::kLinear;
  std::string title;  // empty: "<survey>: resistivity section"; UTF-8
  /// The colour scale in ohm-m; none: the section's own lowest and highest resistivity.
  std::optional<std::pair<double, double>> range;
  int width = 0;   // of the whole picture in pixels; 0: from the number of columns
  int height = 0;  // of the whole picture in pixels (the section takes what the rest leaves, at
                   // least 120); 0: the section 400 pixels high
};

/// The section as an SVG document, and as the bytes of a PNG picture at the same layout.
std::string SectionSvg(const Section& section, const SectionOptions& options);
std::string SectionPng(const Section& section, const SectionOptions& options);

}  // namespace survey
