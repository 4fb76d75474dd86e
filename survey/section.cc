/*
 * Turns the layered models of a survey into a picture of resistivity against depth. LoadSection
 * reads the models, finds where they cross the contour values and places the columns by index or
 * by the distances ParsePositions read; LayOutSection fixes pixel positions and scales, and
 * DrawSection makes a flat list of shapes from both. The layout must come from the same section in
 * the same column order, since its column edges are looked up by index. Depth and resistivity are
 * both scaled by their logarithms, so they have to be positive. A model that cannot be used is
 * left out with a message and the rest go on.
 */
#include "survey/section.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <stdexcept>

#include "kelsub/console_routines.h"
#include "kelsub/sounding_file.h"
#include "keltra/engine_error.h"
#include "keltra/number_text.h"
#include "platform/error.h"
#include "survey/sounding_interpretation.h"
#include "survey/survey_directory.h"

namespace survey {

namespace {

// Exactly 0.3048 in double precision, for the section's double depths: kelsub::kMetresPerFoot is
// KELTRA's single-precision factor, which as a double is 0.30480000376... and would move them.
constexpr double kMetresPerFoot = 0.3048;
constexpr int kColumnPixels = 40;
constexpr int kMinPlotWidth = 480, kMaxPlotWidth = 4000;
constexpr int kPlotHeight = 400;
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGrey{96, 96, 96};

// The cast matters because isspace is undefined for negative values, which a plain char above 127
// can have.
std::string Trim(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

// The whole text has to be a finite number: "12.5" passes, while "12.5m", "nan" and "inf" give
// nothing.
std::optional<double> Number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The switch has no default, so a compiler can warn when an enumerator is added. LoadSection does
// not ask for the text of a usable model, which would be empty.
std::string ProblemText(mordax::ModelProblem problem) {
  switch (problem) {
    case mordax::ModelProblem::kTooFewLayers: return "MORDAX takes no model of fewer than 3 layers";
    case mordax::ModelProblem::kTooManyLayers:
      return "MORDAX takes no model of more than 50 layers";
    case mordax::ModelProblem::kBadValues:
      return "its depths do not increase or a value is not positive";
    case mordax::ModelProblem::kUsable: break;
  }
  return "";
}

// %g keeps six significant digits and drops trailing zeros: 0.5 stays "0.5", 1000000 becomes
// "1e+06".
std::string Label(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Values m x 10^k (m from `steps`) within [low, high].
std::vector<double> Ticks(double low, double high, std::initializer_list<double> steps) {
  // low must be above 0. From 3 to 250 with the single step 1, the loop tries 0.1 to 1000 and
  // keeps 10 and 100. The small allowance at both ends keeps a tick that lies on the limit but was
  // rounded past it.
  std::vector<double> ticks;
  for (int k = static_cast<int>(std::floor(std::log10(low))) - 1;
       k <= static_cast<int>(std::ceil(std::log10(high))); ++k) {
    for (double m : steps) {
      const double v = m * std::pow(10.0, k);
      if (v >= low * (1 - 1e-9) && v <= high * (1 + 1e-9)) ticks.push_back(v);
    }
  }
  return ticks;
}

// Decades when there are at least two, else the 1-2-5 steps, else finer.
std::vector<double> LogTicks(double low, double high) {
  // From 15 to 80 there is no whole decade, and the 1-2-5 steps give 20 and 50. The last set is
  // returned whatever it holds: from 22 to 40 it gives 30 alone.
  std::vector<double> ticks = Ticks(low, high, {1});
  if (ticks.size() < 2) ticks = Ticks(low, high, {1, 2, 5});
  if (ticks.size() < 2) ticks = Ticks(low, high, {1, 1.5, 2, 3, 4.5, 7});
  return ticks;
}

Shape Rect(double x0, double y0, double x1, double y1, Rgb colour, const char* group) {
  Shape s;
  s.kind = Shape::Kind::kRect;
  s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
  s.colour = colour;
  s.group = group;
  return s;
}

// The four coordinates that are corners in a rectangle are the two end points here.
Shape Line(double x0, double y0, double x1, double y1, Rgb colour, double width,
           const char* group) {
  Shape s = Rect(x0, y0, x1, y1, colour, group);
  s.kind = Shape::Kind::kLine;
  s.lineWidth = width;
  return s;
}

// x is where the anchor sits, at the start, middle or end of the text, and top is its upper edge
// rather than the baseline.
Shape Text(double x, double top, std::string text, Shape::Anchor anchor, const char* group,
           bool boxed = false) {
  Shape s;
  s.kind = Shape::Kind::kText;
  s.x0 = x, s.y0 = top;
  s.colour = kBlack;
  s.text = std::move(text);
  s.anchor = anchor;
  s.boxed = boxed;
  s.group = group;
  return s;
}

// The comparisons are strict, so boxes that merely share an edge do not overlap.
struct Box {
  double x0, y0, x1, y1;
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The width is the number of bytes times a fixed character width, with a margin of 2 pixels at the
// sides and 1 above and below. It has to follow the anchors as Text uses them, or labels would be
// tested where they are not drawn.
Box TextBox(double x, double top, const std::string& text, Shape::Anchor anchor) {
  const double w = static_cast<double>(text.size() * kCharWidth);
  const double left = anchor == Shape::Anchor::kStart    ? x
                      : anchor == Shape::Anchor::kMiddle ? x - w / 2
                                                         : x - w;
  return {left - 2, top - 1, left + w + 2, top + kCharHeight + 1};
}

}  // namespace

// Reads one "number,distance" pair per line, passing over blank lines and those starting with #. A
// bad line ends the reading with an exception that gives its line number, so the caller gets a
// complete map or none.
std::map<std::string, double> ParsePositions(const std::string& text) {
  std::map<std::string, double> positions;
  std::size_t start = 0;
  int lineNumber = 0;
  bool first = true;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a line end runs to the end of the text; start then passes the size and
    // ends the loop.
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    // Counted before blank lines and comments are skipped, so that messages give the line as an
    // editor shows it.
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    // Only the first comma divides the line, so "7,120,5" leaves "120,5" as the distance and is
    // refused.
    const std::size_t comma = line.find(',');
    const std::string number =
        kelsub::KeepLettersDigits(comma == std::string::npos ? line : line.substr(0, comma));
    const std::optional<double> distance =
        comma == std::string::npos ? std::nullopt : Number(Trim(line.substr(comma + 1)));
    // The first line with content is taken for a heading when no distance can be read from it. A
    // first line with a distance is data, so a file needs no heading.
    const bool header = first && !distance;
    first = false;
    if (header) continue;
    if (number.empty() || !distance)
      throw std::runtime_error("line " + std::to_string(lineNumber) +
                               ": expected number,distance_m");
    // emplace leaves the map unchanged when the key exists. Keys are compared after
    // KeepLettersDigits, so two spellings that it makes equal count as the same sounding.
    if (!positions.emplace(number, *distance).second)
      throw std::runtime_error("line " + std::to_string(lineNumber) + ": sounding " + number +
                               " given twice");
  }
  return positions;
}

Section LoadSection(platform::FileSystem& files, const std::string& directoryName,
                    const mordax::ContourValues& contours,
                    const std::optional<std::map<std::string, double>>& positions,
                    std::vector<std::string>& messages) {
  Section section;
  section.title = directoryName;
  section.positioned = positions.has_value();
  // Runs parallel to section.columns: both grow at the end of the loop body, so a model left out
  // adds to neither.
  std::vector<std::string> units;
  for (const SoundingFile& file : FindLayeredModels(files, directoryName)) {
    // Only records the reason; the code that calls it must also go on to the next file.
    auto leaveOut = [&](const std::string& why) {
      messages.push_back("left out " + file.fileName + ": " + why);
    };
    kelsub::LayeredModelAsRead model;
    kelsub::LayeredModelFileHeader header;
    try {
      header = kelsub::ReadLayeredModelFile(files, SurveyPath(file.fileName), model);
    } catch (const platform::MachineError& e) {
      leaveOut(ErrorInWords(e.code()));
      continue;
    }
    // The arrays count from 1, so the spans include the unused element 0 and the layers are at 1
    // to count.
    const std::span<const float> depths(model.layerDepths), rhos(model.layerResistivities);
    const int count = model.layerCount;
    // A difference means that the model in memory is not the whole model the file declares, so it
    // is refused rather than drawn in part.
    if (header.layerCountInFile != count) {
      leaveOut("MORDAX takes no model of " + std::to_string(header.layerCountInFile) + " layers");
      continue;
    }
    // Past this check a column has at least two depths, and LayOutSection relies on that when it
    // takes the first and last of them.
    if (const mordax::ModelProblem problem = mordax::UsableModel(depths, rhos, count);
        problem != mordax::ModelProblem::kUsable) {
      leaveOut(ProblemText(problem));
      continue;
    }
    SectionColumn column;
    column.number = file.number;
    column.fileName = file.fileName;
    if (positions) {
      auto found = positions->find(file.number);
      if (found == positions->end()) found = positions->find(file.baseName);
      if (found == positions->end()) {
        leaveOut("no position for sounding " + file.number);
        continue;
      }
      column.distance = found->second;
    } else {
      // Counts the columns kept so far, not the files: if the second of three models is left out,
      // the others stand at 0 and 1.
      column.distance = static_cast<double>(section.columns.size());
    }
    try {
      mordax::ResistivityCurve curve;
      mordax::BuildResistivityCurve(depths, rhos, count, curve);
      mordax::ContourDepths found;
      mordax::FindContourDepths(curve, contours, found);
      for (int k = 1; k <= found.count; ++k) {
        const float depth = found.depths[static_cast<std::size_t>(k)];
        // The curve's segment that holds the crossing tells its direction.
        int i = 1;
        // With curve depths 1, 2, 4, 8 and a crossing at 3, i stops at 2, the segment from 2 to 4.
        // A crossing exactly on a point belongs to the segment that ends there.
        while (i + 1 < curve.pointCount && curve.depths[static_cast<std::size_t>(i + 1)] < depth)
          ++i;
        const bool rising = curve.resistivities[static_cast<std::size_t>(i + 1)] >
                            curve.resistivities[static_cast<std::size_t>(i)];
        column.crossings.push_back({depth, found.values[static_cast<std::size_t>(k)], rising});
      }
    } catch (const keltra::EngineError& e) {
      // The column is local to this pass, so crossings already added vanish with it.
      leaveOut(e.what());
      continue;
    }
    // Stores count resistivities but one depth fewer, the last layer having no bottom. Both
    // vectors count from 0.
    for (int i = 1; i <= count; ++i) {
      column.resistivities.push_back(rhos[static_cast<std::size_t>(i)]);
      if (i < count) column.depths.push_back(depths[static_cast<std::size_t>(i)]);
    }
    section.columns.push_back(std::move(column));
    units.push_back(header.unit);
  }
  // One unit for the depth axis: the models' own when they agree, else metres.
  const bool oneUnit = std::all_of(units.begin(), units.end(),
                                   [&](const std::string& u) { return u == units.front(); });
  // all_of is true for an empty list without calling the lambda, so front() is not reached when no
  // model was kept.
  section.depthUnit = units.empty() ? "METERS" : oneUnit ? units.front() : "METERS";
  if (!oneUnit) {
    messages.push_back("the models' units differ: depths in feet are drawn in metres");
    for (std::size_t j = 0; j < section.columns.size(); ++j) {
      if (units[j] != "FEET") continue;
      // Layer depths and crossings must be scaled together, or the contours would leave the layers
      // they belong to.
      for (double& d : section.columns[j].depths) d *= kMetresPerFoot;
      for (auto& c : section.columns[j].crossings) c.depth *= kMetresPerFoot;
    }
  }
  // Sorting has to wait until the units are dealt with, because units[j] matches the columns in
  // loading order. Columns at equal distances keep that order.
  if (positions) {
    std::stable_sort(
        section.columns.begin(), section.columns.end(),
        [](const SectionColumn& a, const SectionColumn& b) { return a.distance < b.distance; });
  }
  return section;
}

// Places a depth by its logarithm: with a plot top of 56, a height of 400 and depths from 1 to
// 100, depth 10 falls at 256.
double SectionLayout::DepthY(double depth) const {
  return plotTop + plotHeight * (std::log10(depth) - std::log10(depthTop)) /
                       (std::log10(depthBottom) - std::log10(depthTop));
}

// Hands Viridis 0 at the low end of the scale and 1 at the high end. LayOutSection keeps the two
// limits apart, so the divisor is not 0.
Rgb SectionLayout::ColourOf(double resistivity) const {
  return Viridis((std::log10(resistivity) - logRhoLow) / (logRhoHigh - logRhoLow));
}

// Runs the colour scale backwards for the bar, with high values at the top: for limits of 1 and
// 100 ohm-m, the middle of the bar gives 10.
double SectionLayout::ResistivityAtBarY(double y) const {
  const double t = (plotTop + plotHeight - y) / plotHeight;
  return std::pow(10.0, logRhoLow + t * (logRhoHigh - logRhoLow));
}

// Works out the geometry that DrawSection uses. With no columns, the depth and resistivity limits
// keep their defaults, apart from the widening of an empty range, and the column vectors stay
// empty.
SectionLayout LayOutSection(const Section& section) {
  SectionLayout l;
  const std::size_t n = section.columns.size();
  l.plotLeft = 72;
  l.plotTop = 56;
  // Up to 12 columns share the least width of 480, and from 100 columns on the width stays at 4000
  // and the columns get narrower.
  l.plotWidth = std::clamp(static_cast<int>(n) * kColumnPixels, kMinPlotWidth, kMaxPlotWidth);
  l.plotHeight = kPlotHeight;
  l.barLeft = l.plotLeft + l.plotWidth + 24;
  l.barWidth = 20;
  l.width = l.barLeft + l.barWidth + 8 + 8 * kCharWidth;
  // A positioned section needs more room below the plot for the distance ticks, their labels and
  // the caption.
  l.height = l.plotTop + l.plotHeight + (section.positioned ? 48 : 16);

  double top = 0, deepest = 0, low = 0, high = 0;
  bool firstColumn = true;
  for (const SectionColumn& c : section.columns) {
    const auto [lo, hi] = std::minmax_element(c.resistivities.begin(), c.resistivities.end());
    // The first column supplies the starting values, as the zeros above would win each minimum and
    // have no logarithm.
    if (firstColumn) top = c.depths.front(), deepest = c.depths.back(), low = *lo, high = *hi;
    top = std::min(top, c.depths.front());
    deepest = std::max(deepest, c.depths.back());
    low = std::min(low, *lo);
    high = std::max(high, *hi);
    firstColumn = false;
  }
  if (!firstColumn) {
    // The axis starts at the shallowest first boundary, since the surface at 0 has no logarithm,
    // and ends at twice the deepest one to give the bottom layers some height. Boundaries from 1
    // to 40 give an axis from 1 to 80.
    l.depthTop = top;
    l.depthBottom = 2 * deepest;
    l.logRhoLow = std::log10(low);
    l.logRhoHigh = std::log10(high);
  }
  // Equal resistivities would leave a range of 0 to divide by. Widening it to one decade puts the
  // single value mid-scale: 100 ohm-m gets limits of 1.5 and 2.5 in the logarithm.
  if (l.logRhoHigh - l.logRhoLow < 1e-9) l.logRhoLow -= 0.5, l.logRhoHigh += 0.5;

  // Each column reaches halfway to its neighbours; the end ones as far out as in.
  std::vector<double> at;
  for (const SectionColumn& c : section.columns) at.push_back(c.distance);
  // When the columns all stand at one distance there is no span to spread them over, so their
  // indices are used. The test of first against last depends on the columns being in order of
  // distance.
  if (n >= 2 && !(at.back() > at.front())) {
    for (std::size_t j = 0; j < n; ++j) at[j] = static_cast<double>(j);
  }
  std::vector<double> left(n), right(n);
  for (std::size_t j = 0; j < n; ++j) {
    // Columns at 0, 10 and 30 get left edges -5, 5 and 20 and right edges 5, 20 and 40. A single
    // column reaches 0.5 to each side, which keeps the span above 0.
    left[j] = j > 0 ? (at[j - 1] + at[j]) / 2 : n > 1 ? at[0] - (at[1] - at[0]) / 2 : at[0] - 0.5;
    right[j] = j + 1 < n ? (at[j] + at[j + 1]) / 2
               : n > 1   ? at[j] + (at[j] - at[j - 1]) / 2
                         : at[0] + 0.5;
  }
  if (n > 0) {
    const double from = left.front(), span = right.back() - left.front();
    auto x = [&](double d) { return l.plotLeft + l.plotWidth * (d - from) / span; };
    for (std::size_t j = 0; j < n; ++j) {
      l.columnLeft.push_back(x(left[j]));
      l.columnRight.push_back(x(right[j]));
      l.columnCentre.push_back(x(at[j]));
    }
  }
  return l;
}

// Returns the shapes in painting order, so a later one covers an earlier one: background, title,
// layers, contours, their labels, then frame, axes and colour bar.
std::vector<Shape> DrawSection(const Section& section, const SectionLayout& l) {
  std::vector<Shape> shapes;
  const double plotRight = l.plotLeft + l.plotWidth, plotBottom = l.plotTop + l.plotHeight;
  shapes.push_back(Rect(0, 0, l.width, l.height, kWhite, "background"));
  const std::string unit = section.depthUnit == "FEET"     ? "feet"
                           : section.depthUnit == "METERS" ? "metres"
                                                           : section.depthUnit;
  shapes.push_back(Text(l.plotLeft, 6, section.title + ": resistivity section, depth in " + unit,
                        Shape::Anchor::kStart, "title"));

  // The layers.
  for (std::size_t j = 0; j < section.columns.size(); ++j) {
    const SectionColumn& c = section.columns[j];
    for (std::size_t i = 0; i < c.resistivities.size(); ++i) {
      // A first layer is cut off at the top of the axis and a last one runs to its end. A first
      // layer that ends right at the top has no height left and is skipped.
      const double top = std::max(i == 0 ? l.depthTop : c.depths[i - 1], l.depthTop);
      const double bottom =
          std::min(i + 1 == c.resistivities.size() ? l.depthBottom : c.depths[i], l.depthBottom);
      if (!(bottom > top)) continue;
      shapes.push_back(Rect(l.columnLeft[j], l.DepthY(top), l.columnRight[j], l.DepthY(bottom),
                            l.ColourOf(c.resistivities[i]), "layers"));
    }
  }

  // Contours: the crossings of a value in one direction (resistivity rising or falling with
  // depth) join those of the next column in depth order, each of the column with fewer crossings
  // to the one of the other column that keeps the joined depths closest (in log depth), so that a
  // crossing only one column has is not tied to a far deeper one of its neighbour.
  std::vector<Box> placed;
  // Exact comparison of the values works because the kinds are copied from these same crossings.
  auto occurrences = [&](std::size_t j, double value, bool rising) {
    std::vector<double> depths;
    for (const SectionColumn::Crossing& c : section.columns[j].crossings)
      if (c.value == value && c.rising == rising) depths.push_back(c.depth);
    std::sort(depths.begin(), depths.end());
    return depths;
  };
  // The distinct pairs of value and direction, sorted by value with falling before rising. The
  // order matters for labels, since the contours drawn first get first choice of room.
  std::vector<std::pair<double, bool>> kinds;
  for (const SectionColumn& c : section.columns)
    for (const SectionColumn::Crossing& crossing : c.crossings)
      if (std::find(kinds.begin(), kinds.end(), std::pair{crossing.value, crossing.rising}) ==
          kinds.end())
        kinds.emplace_back(crossing.value, crossing.rising);
  std::sort(kinds.begin(), kinds.end());
  std::vector<Shape> labels;
  for (const auto& [value, rising] : kinds) {
    const std::size_t n = section.columns.size();
    std::vector<std::vector<double>> at(n);
    for (std::size_t j = 0; j < n; ++j) at[j] = occurrences(j, value, rising);
    // next[j][i]: the crossing of column j + 1 that crossing i of column j joins, or none.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // previous mirrors next in the other direction. A crossing without an entry in previous is
    // where a run starts.
    std::vector<std::vector<std::size_t>> next(n), previous(n);
    for (std::size_t j = 0; j < n; ++j) {
      next[j].assign(at[j].size(), kNone);
      previous[j].assign(at[j].size(), kNone);
    }
    for (std::size_t j = 0; j + 1 < n; ++j) {
      const bool leftFewer = at[j].size() <= at[j + 1].size();
      const std::vector<double>& fewer = leftFewer ? at[j] : at[j + 1];
      const std::vector<double>& more = leftFewer ? at[j + 1] : at[j];
      const std::size_t m = fewer.size(), k = more.size();
      if (m == 0) continue;
      // cost[a][b]: the least cost of joining the first a of `fewer` to a of the first b of `more`.
      const double kInfinite = 1e300;
      // Entries with b below a stay infinite, as a crossings cannot be joined to fewer partners.
      // Joining 10 to one of 2 and 12 costs 0.70 for the first and 0.08 for the second, so
      // cost[1][2] is 0.08. Both lists ascend and keep their order, so joined lines do not cross
      // between two columns.
      std::vector<std::vector<double>> cost(m + 1, std::vector<double>(k + 1, kInfinite));
      for (std::size_t b = 0; b <= k; ++b) cost[0][b] = 0;
      for (std::size_t a = 1; a <= m; ++a)
        for (std::size_t b = a; b <= k; ++b)
          cost[a][b] =
              std::min(cost[a][b - 1],
                       cost[a - 1][b - 1] + std::abs(std::log10(fewer[a - 1] / more[b - 1])));
      // Walks the table back from its last cell. Equality with the cell before means that the last
      // candidate was not needed; the comparison is exact because min copied one of the two
      // values. On a tie the shallower crossing is joined, and when b equals a there is no choice
      // left.
      for (std::size_t a = m, b = k; a > 0; --b) {
        if (b > a && cost[a][b] == cost[a][b - 1]) continue;
        // The table speaks of fewer and more; this turns its indices back into left and right
        // column.
        const std::size_t left = leftFewer ? a - 1 : b - 1, right = leftFewer ? b - 1 : a - 1;
        next[j][left] = right;
        previous[j + 1][right] = left;
        --a;
      }
    }
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t first = 0; first < at[j].size(); ++first) {
        if (previous[j][first] != kNone) continue;  // drawn from its start
        std::vector<std::pair<double, double>> points;
        std::size_t end = j;
        // The step reads next with the old c before the comma moves c on; the other way round it
        // would look up the index in the wrong column.
        for (std::size_t c = j, i = first; i != kNone; i = c < n - 1 ? next[c][i] : kNone, ++c) {
          points.emplace_back(l.columnCentre[c], l.DepthY(at[c][i]));
          end = c;
        }
        if (points.size() == 1) {
          // A crossing no neighbour shares: a short mark across its column.
          const double half = std::min(8.0, (l.columnRight[j] - l.columnLeft[j]) / 2);
          points = {{points[0].first - half, points[0].second},
                    {points[0].first + half, points[0].second}};
        }
        // The wide black line is laid down whole before the thin white one, which gives a white
        // line with black edges that shows on dark and light layers alike.
        for (double width : {3.0, 1.0})
          for (std::size_t p = 0; p + 1 < points.size(); ++p)
            shapes.push_back(Line(points[p].first, points[p].second, points[p + 1].first,
                                  points[p + 1].second, width > 1 ? kBlack : kWhite, width,
                                  "contours"));
        // One label per run, at the point nearest its middle that has room.
        const std::string text = Label(value);
        const std::size_t middle = points.size() / 2;
        for (std::size_t step = 0; step < points.size(); ++step) {
          // Tries the middle and then alternates outwards: 5 points are tried in the order 2, 1,
          // 3, 0, 4.
          const std::size_t p = step % 2 ? middle - (step + 1) / 2 : middle + step / 2;
          if (p >= points.size()) continue;
          // Two points with end still at j mean the short mark of a lone crossing, so the label
          // goes to its centre and not to one of its ends.
          const double x = points.size() == 2 && end == j ? (points[0].first + points[1].first) / 2
                                                          : points[p].first;
          const double y = points[p].second - kCharHeight / 2.0;
          const Box box = TextBox(x, y, text, Shape::Anchor::kMiddle);
          if (box.x0 < l.plotLeft || box.x1 > plotRight || box.y0 < l.plotTop ||
              box.y1 > plotBottom)
            continue;
          // placed is shared by the contours of all values, so labels keep clear of each other
          // across values. A run that finds no room stays without a label.
          if (std::any_of(placed.begin(), placed.end(),
                          [&](const Box& b) { return b.overlaps(box); }))
            continue;
          placed.push_back(box);
          labels.push_back(Text(x, y, text, Shape::Anchor::kMiddle, "contour-labels", true));
          break;
        }
      }
    }
  }
  // Appended after the last contour so that no contour line is painted over a label.
  shapes.insert(shapes.end(), labels.begin(), labels.end());

  // The frame, the depth axis and the sounding numbers.
  shapes.push_back(Line(l.plotLeft, l.plotTop, plotRight, l.plotTop, kBlack, 1, "frame"));
  shapes.push_back(Line(l.plotLeft, plotBottom, plotRight, plotBottom, kBlack, 1, "frame"));
  shapes.push_back(Line(l.plotLeft, l.plotTop, l.plotLeft, plotBottom, kBlack, 1, "frame"));
  shapes.push_back(Line(plotRight, l.plotTop, plotRight, plotBottom, kBlack, 1, "frame"));
  for (double depth : LogTicks(l.depthTop, l.depthBottom)) {
    const double y = l.DepthY(depth);
    shapes.push_back(Line(l.plotLeft - 5, y, l.plotLeft, y, kBlack, 1, "depth-axis"));
    shapes.push_back(Text(l.plotLeft - 8, y - kCharHeight / 2.0, Label(depth), Shape::Anchor::kEnd,
                          "depth-axis"));
  }
  // Starts far to the left so that the first number is always drawn. A number less than 2 pixels
  // from the last one drawn is skipped, which thins them out over narrow columns.
  double lastRight = -1e9;
  for (std::size_t j = 0; j < section.columns.size(); ++j) {
    const std::string& number = section.columns[j].number;
    const Box box = TextBox(l.columnCentre[j], l.plotTop - 20, number, Shape::Anchor::kMiddle);
    if (box.x0 < lastRight + 2) continue;
    lastRight = box.x1;
    shapes.push_back(Text(l.columnCentre[j], l.plotTop - 20, number, Shape::Anchor::kMiddle,
                          "sounding-numbers"));
  }
  if (section.positioned && !section.columns.empty()) {
    const double from = section.columns.front().distance, to = section.columns.back().distance;
    const double span = to - from;
    // Stays 1 when there is no span; the axis then has one tick if the distance is a whole number.
    double step = 1;
    if (span > 0) {
      // Aims at about six intervals and rounds to 1, 2, 5 or 10 times a power of ten. A span of
      // 1000 gives 166.7, which becomes 200; a span of 700 gives 116.7, which the line after next
      // brings down to 100.
      const double raw = span / 6, power = std::pow(10.0, std::floor(std::log10(raw)));
      step = raw / power < 2 ? 2 * power : raw / power < 5 ? 5 * power : 10 * power;
      if (raw / power < 1.5) step = power;
    }
    // Interpolates between the centres of the first and last column, as LayOutSection places the
    // centres in proportion to distance. Without a span the first centre is used, which avoids
    // dividing by 0.
    auto x = [&](double d) {
      const std::size_t n = section.columns.size();
      if (n < 2 || span <= 0) return l.columnCentre.front();
      return l.columnCentre.front() +
             (l.columnCentre[n - 1] - l.columnCentre.front()) * (d - from) / span;
    };
    // Begins at the first multiple of step not below from. The allowance at the end keeps a last
    // tick that the repeated additions have carried slightly past to.
    for (double d = std::ceil(from / step) * step; d <= to + step * 1e-9; d += step) {
      const double px = x(d);
      shapes.push_back(Line(px, plotBottom, px, plotBottom + 5, kBlack, 1, "distance-axis"));
      // Near 0 the sum can be a tiny remainder or a negative zero, which would be printed as such,
      // so it is labelled as 0.
      shapes.push_back(Text(px, plotBottom + 8, Label(std::abs(d) < step * 1e-9 ? 0 : d),
                            Shape::Anchor::kMiddle, "distance-axis"));
    }
    shapes.push_back(
        Text(plotRight, plotBottom + 28, "distance (m)", Shape::Anchor::kEnd, "distance-axis"));
  }

  // The colour bar, high resistivities at the top.
  for (int y = l.plotTop; y < plotBottom; y += 2)
    shapes.push_back(Rect(l.barLeft, y, l.barLeft + l.barWidth,
                          std::min(y + 2, static_cast<int>(plotBottom)),
                          l.ColourOf(l.ResistivityAtBarY(y + 1)), "colour-bar"));
  const double barRight = l.barLeft + l.barWidth;
  shapes.push_back(Line(l.barLeft, l.plotTop, barRight, l.plotTop, kGrey, 1, "colour-bar"));
  shapes.push_back(Line(l.barLeft, plotBottom, barRight, plotBottom, kGrey, 1, "colour-bar"));
  shapes.push_back(Line(l.barLeft, l.plotTop, l.barLeft, plotBottom, kGrey, 1, "colour-bar"));
  shapes.push_back(Line(barRight, l.plotTop, barRight, plotBottom, kGrey, 1, "colour-bar"));
  // LogTicks takes plain values, so the logarithmic limits are raised back to ohm-m first.
  for (double rho : LogTicks(std::pow(10.0, l.logRhoLow), std::pow(10.0, l.logRhoHigh))) {
    // The same scale as ResistivityAtBarY in the other direction, so the ticks match the colours:
    // with limits of 10 and 1000, 100 falls in the middle of the bar.
    const double y =
        l.plotTop + l.plotHeight * (l.logRhoHigh - std::log10(rho)) / (l.logRhoHigh - l.logRhoLow);
    shapes.push_back(Line(barRight, y, barRight + 4, y, kBlack, 1, "colour-bar"));
    shapes.push_back(
        Text(barRight + 7, y - kCharHeight / 2.0, Label(rho), Shape::Anchor::kStart, "colour-bar"));
  }
  shapes.push_back(Text(l.barLeft + l.barWidth / 2.0, l.plotTop - 20, "ohm-m",
                        Shape::Anchor::kMiddle, "colour-bar"));
  return shapes;
}

}  // namespace survey
