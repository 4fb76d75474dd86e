#include "survey/section/section_layout.h"

#include <algorithm>
#include <cmath>

#include "survey/section/section_font.h"

namespace survey {

namespace {

constexpr int kColumnPixels = 40;
constexpr int kMinPlotWidth = 480, kMaxPlotWidth = 4000, kLeastPlotWidth = 160;
constexpr int kPlotHeight = 400;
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
  if (steps.empty()) return 1;
  std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
  return steps[steps.size() / 2];
}

// The least value of the 1-2-5 sequence at or above `value` (or at or below with `down`).
double RoundOneTwoFive(double value, bool down) {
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

// The legend's entries after one another, a new line where the next would pass the right edge.
// Returns the lines taken.
int PlaceLegend(const Section& section, SectionLayout& l) {
  const bool byModel =
      std::any_of(section.columns.begin(), section.columns.end(),
                  [](const auto& c) { return c.visibleDepth > 0 && c.seenFromModel; });
  const bool bySpacing =
      std::any_of(section.columns.begin(), section.columns.end(),
                  [](const auto& c) { return c.visibleDepth > 0 && !c.seenFromModel; });
  const bool priors = std::any_of(section.columns.begin(), section.columns.end(),
                                  [](const SectionColumn& c) { return !c.priorDepths.empty(); });
  const bool check = std::any_of(section.columns.begin(), section.columns.end(),
                                 [](const SectionColumn& c) { return c.check; });
  l.legend = {{"misfit: exact, in percent", false}};
  if (bySpacing) l.legend.push_back({"grey: below half the largest spacing", false});
  if (byModel)
    l.legend.push_back(
        {"grey: below the depth of investigation of each model (its sensitivity)", false});
  if (section.lineModel)
    l.legend.push_back({"lines: the line's interfaces, bands their ranges", false});
  if (priors) l.legend.push_back({"borehole: a depth known (prior)", false});
  if (check) l.legend.push_back({"red: status check", true});
  int line = 0;
  double x = l.plotLeft;
  for (LegendEntry& entry : l.legend) {
    const double width = TextWidth(entry.text, kLegendTextSize);
    if (x > l.plotLeft && x + width > l.width - kLegendMargin) ++line, x = l.plotLeft;
    entry.x = x;
    entry.baseline = line * kLegendLine;  // from the first line's; set when the height is known
    x += width + kLegendSpace;
  }
  return line + 1;
}

}  // namespace

std::vector<std::pair<double, double>> DistanceExtents(const std::vector<double>& distinct) {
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
  if (n == 0) return;
  std::vector<double> distinct;
  for (const SectionColumn& c : section.columns)
    if (distinct.empty() || c.distance > distinct.back()) distinct.push_back(c.distance);
  const std::size_t k = distinct.size();
  std::vector<double> left(k), right(k);
  const std::vector<std::pair<double, double>> extents = DistanceExtents(distinct);
  for (std::size_t i = 0; i < k; ++i) left[i] = extents[i].first, right[i] = extents[i].second;
  l.distanceLeft = left.front();
  l.distanceRight = right.back();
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
      const double a = std::round(x0 + share * static_cast<double>(m - j));
      const double b = std::round(x0 + share * static_cast<double>(m - j + 1));
      l.columnLeft.push_back(a);
      l.columnRight.push_back(b);
      l.columnCentre.push_back(end - j == 1 ? l.DistanceX(distinct[i]) : (a + b) / 2);
    }
    j = end;
  }
}

void ScaleDepths(const Section& section, DepthScale scale, SectionLayout& l) {
  double shallowest = 0, deepest = 0, deepestSeen = 0;
  for (const SectionColumn& c : section.columns) {
    if (!c.depths.empty()) {
      shallowest = shallowest > 0 ? std::min(shallowest, c.depths.front()) : c.depths.front();
      deepest = std::max(deepest, c.depths.back());
    }
    deepestSeen = std::max(deepestSeen, c.visibleDepth);
  }
  if (deepest <= 0) deepest = 10;
  if (shallowest <= 0) shallowest = deepest / 10;
  // To a little below what the soundings see; without their soundings, below the deepest
  // interface.
  const double reach = deepestSeen > 0 ? kBelowVisible * deepestSeen : 1.5 * deepest;
  l.depthScale = scale;
  if (scale == DepthScale::kLinear) {
    l.depthStep = RoundStep(reach, 6);
    l.depthTop = 0;
    l.depthBottom = std::ceil(reach / l.depthStep - 1e-9) * l.depthStep;
  } else {
    l.depthTop = RoundOneTwoFive(shallowest / 2, true);
    l.depthBottom = RoundOneTwoFive(reach, false);
  }
}

}  // namespace

double RoundStep(double span, int count) {
  if (!(span > 0)) return 1;
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  const double m = raw / power;
  return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * power;
}

std::vector<double> LogTicks(double low, double high, std::vector<double> mantissas) {
  std::vector<double> ticks;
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
  return plotTop + plotHeight * std::clamp(t, 0.0, 1.0);
}

double SectionLayout::DistanceX(double distance) const {
  return plotLeft + plotWidth * (distance - distanceLeft) / (distanceRight - distanceLeft);
}

Rgb SectionLayout::ColourOf(double resistivity) const {
  return Viridis((std::log10(resistivity) - logRhoLow) / (logRhoHigh - logRhoLow));
}

double SectionLayout::ResistivityAtBarY(double y) const {
  const double t = (plotTop + plotHeight - y) / plotHeight;
  return std::pow(10.0, logRhoLow + t * (logRhoHigh - logRhoLow));
}

SectionLayout LayOutSection(const Section& section, const SectionOptions& options) {
  SectionLayout l;
  const int n = static_cast<int>(section.columns.size());
  l.plotLeft = kPlotLeft;
  l.plotTop = kPlotTop;
  const int right = kBarGap + kBarWidth + kRightOfBar;
  l.plotWidth = options.width > 0 ? std::max(options.width - kPlotLeft - right, kLeastPlotWidth)
                                  : std::clamp(n * kColumnPixels, kMinPlotWidth, kMaxPlotWidth);
  l.plotHeight = kPlotHeight;
  l.barLeft = l.plotLeft + l.plotWidth + kBarGap;
  l.barWidth = kBarWidth;
  l.width = l.plotLeft + l.plotWidth + right;
  const int legendLines = PlaceLegend(section, l);
  l.height = l.plotTop + l.plotHeight + kMisfitRow + (section.positioned ? kDistanceAxis : 0) +
             kLegend + (legendLines - 1) * kLegendLine;
  const double firstLegendLine = l.height - 10.0 - (legendLines - 1) * kLegendLine;
  for (LegendEntry& entry : l.legend) entry.baseline += firstLegendLine;

  ScaleDepths(section, options.depthScale, l);
  double low = 0, high = 0;
  bool first = true;
  for (const SectionColumn& c : section.columns) {
    for (double rho : c.resistivities) {
      low = first ? rho : std::min(low, rho);
      high = first ? rho : std::max(high, rho);
      first = false;
    }
  }
  if (options.range) low = options.range->first, high = options.range->second;
  if (!first || options.range) {
    l.logRhoLow = std::log10(low);
    l.logRhoHigh = std::log10(high);
  }
  if (l.logRhoHigh - l.logRhoLow < 1e-9) l.logRhoLow -= 0.5, l.logRhoHigh += 0.5;
  PlaceColumns(section, l);
  return l;
}

}  // namespace survey
