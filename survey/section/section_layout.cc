/*
 * Turns a section and its options into the pixel geometry of the picture, gathered in one
 * SectionLayout that the helpers fill step by step. The order of the steps matters. The plot's
 * width comes first, since columns are placed through DistanceX; the columns' widths then decide
 * how often labels are written and whether ranges become bands, and the legend's wording depends
 * on both. The legend's line count in turn sets the height, so vertical positions come last. The
 * conversions from depth, distance and resistivity read the finished scales.
 */
#include "survey/section/section_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "survey/section/section_font.h"

namespace survey {

namespace {

constexpr int kColumnPixels = 40;
// The 480 to 4000 range bounds a width worked out from the column count: 12 columns or fewer give
// 480, 100 or more give 4000. A width asked for is held only to the 160 minimum.
constexpr int kMinPlotWidth = 480, kMaxPlotWidth = 4000, kLeastPlotWidth = 160;
constexpr int kPlotHeight = 400, kLeastPlotHeight = 120;
constexpr int kPlotLeft = 72, kPlotTop = 80;
// Right of the frame: a space, the colour bar, its tick labels and its title.
constexpr int kBarGap = 24, kBarWidth = 20, kRightOfBar = 72;
// Below the frame: the misfits, then the distance axis, then the legend.
constexpr int kMisfitRow = 24, kDistanceAxis = 48, kLegend = 28, kLegendLine = 16;
constexpr double kLegendSpace = 24, kLegendMargin = 8;
// A gap in the profile is a spacing wider than this many usual ones.
constexpr double kGapSpacings = 3;
// The linear depth axis reaches a little below the deepest depth a sounding sees.
constexpr double kBelowVisible = 1.2;

// The median of the positive steps between neighbouring distances.
double UsualSpacing(const std::vector<double>& distinct) {
  std::vector<double> steps;
  for (std::size_t i = 1; i < distinct.size(); ++i) steps.push_back(distinct[i] - distinct[i - 1]);
  // With fewer than two distances there is no step; 1 gives a lone sounding a column one unit
  // wide, so the distance scale never spans zero.
  if (steps.empty()) return 1;
  // A partial sort is enough for the middle element. For an even count it is the upper of the two
  // middle ones: steps 1, 2, 10, 20 give 10.
  std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
  return steps[steps.size() / 2];
}

// The least value of the 1-2-5 sequence at or above `value` (or at or below with `down`).
double RoundOneTwoFive(double value, bool down) {
  // The value must be positive. For 35 the power is 10, so the result is 20 downwards and 50
  // upwards. The 1e-9 tolerances below keep a value that is already round from slipping to its
  // neighbour through rounding error.
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  const double mantissas[] = {1, 2, 5, 10};
  if (down) {
    double best = power;
    for (double m : mantissas)
      if (m * power <= value * (1 + 1e-9)) best = m * power;
    return best;
  }
  for (double m : mantissas)
    if (m * power >= value * (1 - 1e-9)) return m * power;
  return 10 * power;
}

constexpr double kLegendSample = 14;  // the width of a legend entry's sample before its text

std::string Ordinal(std::size_t n) {
  // The last two digits are tested first, because 11, 12 and 13 take "th" whatever their last
  // digit: 21st, but 11th and 112th.
  const char* suffix = n % 100 >= 11 && n % 100 <= 13 ? "th"
                       : n % 10 == 1                  ? "st"
                       : n % 10 == 2                  ? "nd"
                       : n % 10 == 3                  ? "rd"
                                                      : "th";
  return std::to_string(n) + suffix;
}

// The entries the picture needs, each saying what a mark or colour means.
void ChooseLegend(const Section& section, const SectionOptions& options, SectionLayout& l) {
  // Reads labelEvery, rangeBands and interfacesOnly from the layout, so these must be set before
  // the call. In a section without columns each test is false, and only the misfit and colour
  // scale entries remain.
  auto any = [&](auto test) {
    return std::any_of(section.columns.begin(), section.columns.end(), test);
  };
  // A column takes its visible depth from the model or from the spacing, but a section may mix the
  // two, and then both grey entries appear.
  const bool byModel =
      any([](const SectionColumn& c) { return c.visibleDepth > 0 && c.seenFromModel; });
  const bool bySpacing =
      any([](const SectionColumn& c) { return c.visibleDepth > 0 && !c.seenFromModel; });
  const bool priors = any([](const SectionColumn& c) { return !c.priorDepths.empty(); });
  const bool check = any([](const SectionColumn& c) { return c.check && !c.failed; });
  const bool unresolved = any([](const SectionColumn& c) {
    return !c.failed &&
           std::find(c.unresolved.begin(), c.unresolved.end(), true) != c.unresolved.end();
  });
  const bool ranges = any([](const SectionColumn& c) { return !c.depthRanges.empty(); });
  std::string misfit = "misfit: exact, in percent";
  if (l.labelEvery > 1) misfit += ", of every " + Ordinal(l.labelEvery) + " sounding";
  l.legend = {{misfit, false}};
  const bool median = any([](const SectionColumn& c) { return c.medianDepth; });
  if (bySpacing)
    l.legend.push_back(
        {median ? "grey: below what each sounding sees" : "grey: below half the largest spacing",
         false});
  if (byModel)
    l.legend.push_back(
        {"grey: below the depth of investigation of each model (its sensitivity)", false});
  if (section.lineModel)
    l.legend.push_back({"lines: the line's interfaces, bands their ranges", false});
  if (priors) l.legend.push_back({"borehole: a depth known (prior)", false});
  if (check) l.legend.push_back({"red: status check", true});
  if (unresolved)
    l.legend.push_back(
        {"not resolved (at a limit, or range open)", false, LegendEntry::Mark::kHatched});
  // A line's interfaces and their bands are drawn its own way, and said above.
  if (ranges && l.rangeBands && !section.lineModel)
    l.legend.push_back({"light bands: interface depth ranges", false});
  if (l.interfacesOnly && !section.lineModel)
    l.legend.push_back({"lines: interfaces of the few-layer models", false});
  l.legend.push_back(
      {options.range ? "colour scale: as given" : "colour scale: the resolved values seen", false});
  // Each failed sounding with why, the first few in full.
  constexpr std::size_t kNamedFailures = 3;
  // With five failed soundings, the first three are named with their reasons and a last entry says
  // "and 2 more failed".
  std::size_t failed = 0;
  for (const SectionColumn& c : section.columns) {
    if (!c.failed) continue;
    if (++failed <= kNamedFailures)
      l.legend.push_back({"failed: sounding " + c.number + " (" + c.failure + ")", false,
                          LegendEntry::Mark::kFailed});
  }
  if (failed > kNamedFailures)
    l.legend.push_back({"and " + std::to_string(failed - kNamedFailures) + " more failed", false,
                        LegendEntry::Mark::kFailed});
}

// The legend's entries after one another, a new line where the next would pass the right edge.
// Returns the lines taken.
int PlaceLegend(SectionLayout& l) {
  int line = 0;
  double x = l.plotLeft;
  for (LegendEntry& entry : l.legend) {
    const double width = TextWidth(entry.text, kLegendTextSize) +
                         (entry.mark == LegendEntry::Mark::kNone ? 0 : kLegendSample);
    // The first entry of a line is never moved on, so a text wider than the whole picture takes
    // one line and leaves no empty line before it.
    if (x > l.plotLeft && x + width > l.width - kLegendMargin) ++line, x = l.plotLeft;
    entry.x = x;
    entry.baseline = line * kLegendLine;  // from the first line's; set when the height is known
    x += width + kLegendSpace;
  }
  return line + 1;
}

// The median width of the columns, in pixels.
double UsualColumnWidth(const SectionLayout& l) {
  std::vector<double> widths;
  for (std::size_t j = 0; j < l.columnLeft.size(); ++j)
    widths.push_back(l.columnRight[j] - l.columnLeft[j]);
  // Zero means no columns; LabelEvery then falls back to 1.
  if (widths.empty()) return 0;
  std::nth_element(widths.begin(), widths.begin() + static_cast<long>(widths.size() / 2),
                   widths.end());
  return widths[widths.size() / 2];
}

// Every how many columns the widest number or misfit fits beside the next one written.
std::size_t LabelEvery(const Section& section, const SectionLayout& l) {
  double widest = 0;
  for (const SectionColumn& c : section.columns) {
    widest = std::max(widest, TextWidth(c.number, kColumnTextSize));
    if (c.exactRmsPercent) {
      char text[32];
      std::snprintf(text, sizeof text, "%.1f", *c.exactRmsPercent);
      widest = std::max(widest, TextWidth(text, kColumnTextSize));
    }
  }
  const double usual = UsualColumnWidth(l);
  if (!(usual > 0)) return 1;
  // The 3 added pixels keep neighbouring texts apart. A widest text of 25 over columns of 10 gives
  // 28 / 10, rounded up to every 3rd column.
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil((widest + 3) / usual)));
}

// The colour scale's ends: the resolved values above what each sounding sees, or all values
// where none is such.
std::pair<double, double> AutomaticRange(const Section& section) {
  double low = 0, high = 0;
  bool first = true;
  // The strict pass takes resolved layers whose top lies above the visible depth; the second pass
  // takes everything, and runs only if the first found nothing.
  for (bool strict : {true, false}) {
    for (const SectionColumn& c : section.columns) {
      for (std::size_t i = 0; i < c.resistivities.size(); ++i) {
        // A layer counts by its top, so one seen only in part is included. With a visible depth of
        // 20, layers starting at 0 and 5 count and one starting at 20 does not. A visible depth of
        // 0 means unknown and sets no limit.
        const double top = i == 0 ? 0 : c.depths[i - 1];
        const bool unresolved = i < c.unresolved.size() && c.unresolved[i];
        if (strict && (unresolved || (c.visibleDepth > 0 && top >= c.visibleDepth))) continue;
        const double rho = c.resistivities[i];
        low = first ? rho : std::min(low, rho);
        high = first ? rho : std::max(high, rho);
        first = false;
      }
    }
    if (!first) break;
  }
  // No column has a resistivity: one decade, so that the scale still has a span.
  if (first) return {1, 10};
  return {low, high};
}

}  // namespace

std::vector<std::pair<double, double>> DistanceExtents(const std::vector<double>& distinct) {
  // Distances 0, 10, 20, 100 have a usual step of 10, and the step of 80 exceeds 30, so it is a
  // gap. The extents are -5 to 5, 5 to 15, 15 to 25 and 95 to 105.
  const double usual = UsualSpacing(distinct);
  const std::size_t k = distinct.size();
  std::vector<std::pair<double, double>> extents(k);
  for (std::size_t i = 0; i < k; ++i) {
    const bool gapBefore = i > 0 && distinct[i] - distinct[i - 1] > kGapSpacings * usual;
    const bool gapAfter = i + 1 < k && distinct[i + 1] - distinct[i] > kGapSpacings * usual;
    extents[i].first =
        i == 0 || gapBefore ? distinct[i] - usual / 2 : (distinct[i - 1] + distinct[i]) / 2;
    extents[i].second =
        i + 1 == k || gapAfter ? distinct[i] + usual / 2 : (distinct[i] + distinct[i + 1]) / 2;
  }
  return extents;
}

namespace {

void PlaceColumns(const Section& section, SectionLayout& l) {
  const std::size_t n = section.columns.size();
  // Leaves the default distance scale of 0 to 1, with which DistanceX still divides by a nonzero
  // span.
  if (n == 0) return;
  std::vector<double> distinct;
  // Relies on the columns being sorted by distance; equal distances fall together into one entry
  // here.
  for (const SectionColumn& c : section.columns)
    if (distinct.empty() || c.distance > distinct.back()) distinct.push_back(c.distance);
  const std::size_t k = distinct.size();
  std::vector<double> left(k), right(k);
  const std::vector<std::pair<double, double>> extents = DistanceExtents(distinct);
  for (std::size_t i = 0; i < k; ++i) left[i] = extents[i].first, right[i] = extents[i].second;
  // DistanceX uses both ends, so they must be set before the gaps and columns below are converted.
  l.distanceLeft = left.front();
  l.distanceRight = right.back();
  // Neighbours without a gap get the same midpoint from the same expression, so their edges are
  // equal and only a real gap passes this test.
  for (std::size_t i = 0; i + 1 < k; ++i)
    if (right[i] < left[i + 1])
      l.gaps.emplace_back(std::round(l.DistanceX(right[i])), std::round(l.DistanceX(left[i + 1])));
  // Soundings at one distance share its width, side by side in their order.
  std::size_t j = 0;
  for (std::size_t i = 0; i < k; ++i) {
    std::size_t end = j;
    while (end < n && section.columns[end].distance == distinct[i]) ++end;
    const double x0 = l.DistanceX(left[i]), x1 = l.DistanceX(right[i]);
    const double share = (x1 - x0) / static_cast<double>(end - j);
    for (std::size_t m = j; m < end; ++m) {
      // Edges are rounded, not widths, so one column's right edge is the next one's left. Two
      // soundings sharing 100 to 141 get 100 to 121 and 121 to 141.
      const double a = std::round(x0 + share * static_cast<double>(m - j));
      const double b = std::round(x0 + share * static_cast<double>(m - j + 1));
      l.columnLeft.push_back(a);
      l.columnRight.push_back(b);
      // A lone sounding is marked at its true distance, which is off the middle when its
      // neighbours are unevenly spaced: at 10 between 0 and 30, its column runs from 5 to 20.
      l.columnCentre.push_back(end - j == 1 ? l.DistanceX(distinct[i]) : (a + b) / 2);
    }
    j = end;
  }
}

void ScaleDepths(const Section& section, DepthScale scale, SectionLayout& l) {
  double shallowest = 0, deepest = 0, deepestSeen = 0;
  for (const SectionColumn& c : section.columns) {
    if (!c.depths.empty()) {
      // Zero stands for "none yet" in the running minimum.
      shallowest = shallowest > 0 ? std::min(shallowest, c.depths.front()) : c.depths.front();
      deepest = std::max(deepest, c.depths.back());
    }
    deepestSeen = std::max(deepestSeen, c.visibleDepth);
  }
  // Without any interface the axis still needs positive depths, above all the logarithmic one: 10
  // and 1 are taken.
  if (deepest <= 0) deepest = 10;
  if (shallowest <= 0) shallowest = deepest / 10;
  // To a little below what the soundings see; without their soundings, below the deepest
  // interface.
  const double reach = deepestSeen > 0 ? kBelowVisible * deepestSeen : 1.5 * deepest;
  l.depthScale = scale;
  if (scale == DepthScale::kLinear) {
    // A reach of 24 gives a step of 5 and a bottom of 25. The 1e-9 keeps a reach that is already a
    // whole number of steps from gaining another.
    l.depthStep = RoundStep(reach, 6);
    l.depthTop = 0;
    l.depthBottom = std::ceil(reach / l.depthStep - 1e-9) * l.depthStep;
  } else {
    // Half the shallowest interface leaves room for the first layer: an interface at 3 gives 1.5,
    // rounded down to 1, while a reach of 24 is rounded up to 50.
    l.depthTop = RoundOneTwoFive(shallowest / 2, true);
    l.depthBottom = RoundOneTwoFive(reach, false);
  }
}

}  // namespace

double RoundStep(double span, int count) {
  // Written as a negation so that NaN also gets the step 1, along with zero and negative spans.
  if (!(span > 0)) return 1;
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double m = raw / power;
  // The step is rounded to a near round value, so `count` is only approximate: 100 over 6 is 16.7,
  // which becomes 20 and gives five steps.
  return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * power;
}

std::vector<double> LogTicks(double low, double high, std::vector<double> mantissas) {
  std::vector<double> ticks;
  // The range of decades is generous and the test inside trims it: 2 to 50 with mantissas 1, 2, 5
  // gives 2, 5, 10, 20, 50. Mantissas holding both 1 and 10 would give a tick twice.
  for (int k = static_cast<int>(std::floor(std::log10(low))) - 1;
       k <= static_cast<int>(std::ceil(std::log10(high))); ++k) {
    for (double m : mantissas) {
      const double v = m * std::pow(10.0, k);
      if (v >= low * (1 - 1e-9) && v <= high * (1 + 1e-9)) ticks.push_back(v);
    }
  }
  return ticks;
}

double SectionLayout::DepthY(double depth) const {
  double t = 0;
  if (depthScale == DepthScale::kLinear)
    t = (depth - depthTop) / (depthBottom - depthTop);
  else
    t = depth > 0 ? (std::log10(depth) - std::log10(depthTop)) /
                        (std::log10(depthBottom) - std::log10(depthTop))
                  : 0;
  // Depths beyond the axis land on the frame's edge. On a logarithmic axis from 1 to 100, depth 10
  // falls halfway down.
  return plotTop + plotHeight * std::clamp(t, 0.0, 1.0);
}

double SectionLayout::DistanceX(double distance) const {
  return plotLeft + plotWidth * (distance - distanceLeft) / (distanceRight - distanceLeft);
}

Rgb SectionLayout::ColourOf(double resistivity) const {
  // The resistivity must be positive. Values beyond the scale give a fraction outside 0 to 1.
  return Viridis((std::log10(resistivity) - logRhoLow) / (logRhoHigh - logRhoLow));
}

double SectionLayout::ResistivityAtBarY(double y) const {
  // Rows count downwards while the scale rises, so the plot's bottom is the low end and its top
  // the high end.
  const double t = (plotTop + plotHeight - y) / plotHeight;
  return std::pow(10.0, logRhoLow + t * (logRhoHigh - logRhoLow));
}

SectionLayout LayOutSection(const Section& section, const SectionOptions& options) {
  SectionLayout l;
  const int n = static_cast<int>(section.columns.size());
  l.plotLeft = kPlotLeft;
  l.plotTop = kPlotTop;
  const int right = kBarGap + kBarWidth + kRightOfBar;
  // The margins take 72 on the left and 116 on the right, so a width of 900 leaves a plot of 712.
  // Requests below 348 still give a picture 348 wide.
  l.plotWidth = options.width > 0 ? std::max(options.width - kPlotLeft - right, kLeastPlotWidth)
                                  : std::clamp(n * kColumnPixels, kMinPlotWidth, kMaxPlotWidth);
  l.barLeft = l.plotLeft + l.plotWidth + kBarGap;
  l.barWidth = kBarWidth;
  l.width = l.plotLeft + l.plotWidth + right;
  PlaceColumns(section, l);
  l.labelEvery = LabelEvery(section, l);
  l.rangeBands = UsualColumnWidth(l) < kLeastBarColumn;
  // all_of also holds for no columns or for failed ones alone, so the model count is tested first.
  l.interfacesOnly = section.ModelCount() > 0 &&
                     std::all_of(section.columns.begin(), section.columns.end(),
                                 [](const SectionColumn& c) { return c.failed || c.fewLayers; });
  ChooseLegend(section, options, l);
  const int legendLines = PlaceLegend(l);
  // A positioned section with three legend lines needs 80 + 24 + 48 + 28 + 32 = 212 pixels around
  // the plot; a height of 600 then leaves 388 for it.
  const int around = l.plotTop + kMisfitRow + (section.positioned ? kDistanceAxis : 0) + kLegend +
                     (legendLines - 1) * kLegendLine;
  l.plotHeight =
      options.height > 0 ? std::max(options.height - around, kLeastPlotHeight) : kPlotHeight;
  l.height = around + l.plotHeight;
  const double firstLegendLine = l.height - 10.0 - (legendLines - 1) * kLegendLine;
  for (LegendEntry& entry : l.legend) entry.baseline += firstLegendLine;

  ScaleDepths(section, options.depthScale, l);
  const auto [low, high] = options.range ? *options.range : AutomaticRange(section);
  l.logRhoLow = std::log10(low);
  l.logRhoHigh = std::log10(high);
  // Equal ends would make ColourOf divide by zero. A single value of 100 gets a scale from 1.5 to
  // 2.5 in log10 and so the middle colour.
  if (l.logRhoHigh - l.logRhoLow < 1e-9) l.logRhoLow -= 0.5, l.logRhoHigh += 0.5;
  return l;
}

}  // namespace survey
