#pragma once

// The section as a list of shapes, in the order drawn, that the PNG and the SVG writers both
// draw, so the two pictures agree.

#include <string>
#include <utility>
#include <vector>

#include "survey/section/colour_map.h"
#include "survey/section/section.h"
#include "survey/section/section_layout.h"

namespace survey {

struct Shape {
  enum class Kind { kRect, kLine, kPolygon, kText };
  Kind kind = Kind::kRect;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // rect corners, line ends, text anchor on its baseline
  std::vector<std::pair<double, double>> points;  // a polygon's corners
  Rgb colour;
  double lineWidth = 1;
  std::string text;  // UTF-8
  double fontSize = 12;
  enum class Anchor { kStart, kMiddle, kEnd } anchor = Anchor::kStart;
  bool upwards = false;  // text turned a quarter to read upwards
  bool boxed = false;    // text on a white box
  std::string group;     // what it belongs to, for the SVG's structure ("layers", "contours", ...)
  double opacity = 1;    // a polygon's: below 1 the colour is laid over what is beneath
};

/// A text's box on the picture: left, top, right, bottom.
struct TextBox {
  double x0, y0, x1, y1;
  bool Overlaps(const TextBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
TextBox BoxOf(const Shape& text);

/// A text shape; its box is what BoxOf gives.
Shape Text(double x, double baseline, std::string text, double size, Shape::Anchor anchor,
           const char* group);
Shape Line(double x0, double y0, double x1, double y1, Rgb colour, double width, const char* group);

inline constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};
/// What the soundings cannot see, and the mark of a `check` column.
inline constexpr Rgb kUnseenGrey{208, 208, 208}, kCheckRed{200, 30, 30};

std::vector<Shape> DrawSection(const Section& section, const SectionLayout& layout,
                               const SectionOptions& options);

}  // namespace survey
