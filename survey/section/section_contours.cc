#include "survey/section/section_contours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <optional>

#include "survey/section/section_font.h"

namespace survey {

namespace {

constexpr double kLabelSize = 11;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::string Label(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The depths at which column j's model passes `value` in one direction, where the column sees.
std::vector<double> Occurrences(const SectionColumn& column, const SectionLayout& l, double value,
                                bool rising) {
  std::vector<double> depths;
  for (const SectionColumn::Crossing& c : column.crossings) {
    if (c.value != value || c.rising != rising) continue;
    if (c.depth < l.depthTop || c.depth > l.depthBottom) continue;
    if (column.visibleDepth > 0 && c.depth > column.visibleDepth) continue;
    depths.push_back(c.depth);
  }
  std::sort(depths.begin(), depths.end());
  return depths;
}

// Joins the crossings of two neighbouring columns in depth order, each of the column with fewer
// to the one of the other that keeps the joined depths closest (in log depth), so that a crossing
// only one column has is not tied to a far deeper one of its neighbour.
void Join(const std::vector<double>& a, const std::vector<double>& b,
          std::vector<std::size_t>& next, std::vector<std::size_t>& previous) {
  const bool leftFewer = a.size() <= b.size();
  const std::vector<double>& fewer = leftFewer ? a : b;
  const std::vector<double>& more = leftFewer ? b : a;
  const std::size_t m = fewer.size(), k = more.size();
  if (m == 0) return;
  // cost[i][j]: the least cost of joining the first i of `fewer` to i of the first j of `more`.
  const double kInfinite = 1e300;
  std::vector<std::vector<double>> cost(m + 1, std::vector<double>(k + 1, kInfinite));
  for (std::size_t j = 0; j <= k; ++j) cost[0][j] = 0;
  for (std::size_t i = 1; i <= m; ++i)
    for (std::size_t j = i; j <= k; ++j)
      cost[i][j] = std::min(cost[i][j - 1],
                            cost[i - 1][j - 1] + std::abs(std::log10(fewer[i - 1] / more[j - 1])));
  for (std::size_t i = m, j = k; i > 0; --j) {
    if (j > i && cost[i][j] == cost[i][j - 1]) continue;
    const std::size_t left = leftFewer ? i - 1 : j - 1, right = leftFewer ? j - 1 : i - 1;
    next[left] = right;
    previous[right] = left;
    --i;
  }
}

struct Run {
  std::vector<std::pair<double, double>> points;
};

// The places a run's label may take, flattest first, nearer the run's middle among equals.
std::vector<std::pair<double, double>> LabelPlaces(const Run& run) {
  const std::vector<std::pair<double, double>>& p = run.points;
  std::vector<std::size_t> order(p.size() - 1);
  std::iota(order.begin(), order.end(), 0);
  auto slope = [&](std::size_t s) {
    const double dx = p[s + 1].first - p[s].first;
    return dx > 0 ? std::abs((p[s + 1].second - p[s].second) / dx) : 1e300;
  };
  const double middle = (static_cast<double>(p.size()) - 2) / 2;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const double sa = slope(a), sb = slope(b);
    if (std::abs(sa - sb) > 1e-6) return sa < sb;
    return std::abs(static_cast<double>(a) - middle) < std::abs(static_cast<double>(b) - middle);
  });
  std::vector<std::pair<double, double>> places;
  for (std::size_t s : order)
    places.emplace_back((p[s].first + p[s + 1].first) / 2, (p[s].second + p[s + 1].second) / 2);
  return places;
}

}  // namespace

void DrawContours(const Section& section, const SectionLayout& l, std::vector<Shape>& lines,
                  std::vector<Shape>& labels, const std::vector<TextBox>& keepClear) {
  const std::size_t n = section.columns.size();
  std::vector<std::pair<double, bool>> kinds;
  for (const SectionColumn& c : section.columns)
    for (const SectionColumn::Crossing& crossing : c.crossings)
      if (std::find(kinds.begin(), kinds.end(), std::pair{crossing.value, crossing.rising}) ==
          kinds.end())
        kinds.emplace_back(crossing.value, crossing.rising);
  std::sort(kinds.begin(), kinds.end());
  const TextBox frame{static_cast<double>(l.plotLeft) + 1, static_cast<double>(l.plotTop) + 1,
                      static_cast<double>(l.plotLeft + l.plotWidth) - 1,
                      static_cast<double>(l.plotTop + l.plotHeight) - 1};
  std::vector<TextBox> taken;
  for (const auto& [value, rising] : kinds) {
    std::vector<std::vector<double>> at(n);
    for (std::size_t j = 0; j < n; ++j) at[j] = Occurrences(section.columns[j], l, value, rising);
    // next[j][i]: the crossing of column j + 1 that crossing i of column j joins, or none.
    std::vector<std::vector<std::size_t>> next(n), previous(n);
    for (std::size_t j = 0; j < n; ++j) {
      next[j].assign(at[j].size(), kNone);
      previous[j].assign(at[j].size(), kNone);
    }
    for (std::size_t j = 0; j + 1 < n; ++j)
      if (l.columnRight[j] >= l.columnLeft[j + 1])  // neighbours: no gap between them
        Join(at[j], at[j + 1], next[j], previous[j + 1]);
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t first = 0; first < at[j].size(); ++first) {
        if (previous[j][first] != kNone) continue;  // drawn from its start
        Run run;
        for (std::size_t c = j, i = first; i != kNone; i = c + 1 < n ? next[c][i] : kNone, ++c)
          run.points.emplace_back(l.columnCentre[c], l.DepthY(at[c][i]));
        const bool mark = run.points.size() == 1;
        std::vector<std::pair<double, double>> places;
        if (mark) {
          // A crossing no neighbour shares: a short mark across its column, labelled beside it
          // where there is room, so that the label does not hide the mark it names.
          const double half = std::min(8.0, (l.columnRight[j] - l.columnLeft[j]) / 2);
          const auto [x, y] = run.points[0];
          run.points = {{x - half, y}, {x + half, y}};
          const double beside = half + TextWidth(Label(value), kLabelSize) / 2 + 3;
          places = {{x + beside, y}, {x - beside, y}, {x, y}};
        } else {
          places = LabelPlaces(run);
        }
        for (double width : {3.0, 1.0})
          for (std::size_t p = 0; p + 1 < run.points.size(); ++p)
            lines.push_back(Line(run.points[p].first, run.points[p].second, run.points[p + 1].first,
                                 run.points[p + 1].second, width > 1 ? kBlack : kWhite, width,
                                 "contours"));
        // The first place clear of other labels and of what is to be kept clear; failing that,
        // the first clear of other labels, as a label drawn over a bar still reads.
        std::optional<Shape> chosen, fallback;
        for (const auto& place : places) {
          const auto [x, y] = place;
          Shape label = Text(x, y + kLabelSize * 0.36, Label(value), kLabelSize,
                             Shape::Anchor::kMiddle, "contour-labels");
          label.boxed = true;
          // A line close to the frame gets its label moved inside, beside it.
          TextBox box = BoxOf(label);
          const double right = std::max(0.0, frame.x0 - box.x0) - std::max(0.0, box.x1 - frame.x1);
          const double down = std::max(0.0, frame.y0 - box.y0) - std::max(0.0, box.y1 - frame.y1);
          // A label beside a mark that the frame would push sideways back over it goes elsewhere.
          if (mark && &place != &places.back() && right != 0) continue;
          label.x0 += right, label.y0 += down;
          box = BoxOf(label);
          if (box.x0 < frame.x0 || box.x1 > frame.x1 || box.y0 < frame.y0 || box.y1 > frame.y1)
            continue;
          auto overlaps = [&](const std::vector<TextBox>& boxes) {
            return std::any_of(boxes.begin(), boxes.end(),
                               [&](const TextBox& b) { return b.Overlaps(box); });
          };
          if (overlaps(taken)) continue;
          if (!overlaps(keepClear)) {
            chosen = std::move(label);
            break;
          }
          if (!fallback) fallback = std::move(label);
        }
        if (!chosen) chosen = std::move(fallback);
        if (chosen) {
          taken.push_back(BoxOf(*chosen));
          labels.push_back(std::move(*chosen));
        }
      }
    }
  }
}

}  // namespace survey
