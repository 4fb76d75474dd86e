#include "survey/report/report_plots.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keltra/detail/arithmetic.h"
#include "survey/report/svg_text.h"
#include "survey/section/colour_map.h"
#include "survey/section/section_layout.h"

namespace survey {

namespace {

// The sounding plot's frame (main plot and residuals share the spacing axis).
constexpr double kWidth = 720, kHeight = 440;
constexpr double kLeft = 70, kRight = 705;
constexpr double kPlotTop = 34, kPlotBottom = 290;
constexpr double kResidualTop = 350, kResidualBottom = 410;

constexpr double kMetresPerFoot = keltra::kMetresPerFootExact;

constexpr char kFont[] = "font-family=\"DejaVu Sans, Liberation Sans, Arial, sans-serif\"";

std::string Open(double width, double height, const std::string& label) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Coordinate(width) + "\" height=\"" +
         Coordinate(height) + "\" viewBox=\"0 0 " + Coordinate(width) + " " + Coordinate(height) +
         "\" role=\"img\" aria-label=\"" + XmlText(label) + "\" " + kFont + " font-size=\"12\">\n";
}

std::string Line(double x0, double y0, double x1, double y1, const char* style) {
  return "<line x1=\"" + Coordinate(x0) + "\" y1=\"" + Coordinate(y0) + "\" x2=\"" +
         Coordinate(x1) + "\" y2=\"" + Coordinate(y1) + "\" " + style + "/>\n";
}

std::string Rect(double x0, double y0, double x1, double y1, const std::string& style) {
  return "<rect x=\"" + Coordinate(std::min(x0, x1)) + "\" y=\"" + Coordinate(std::min(y0, y1)) +
         "\" width=\"" + Coordinate(std::abs(x1 - x0)) + "\" height=\"" +
         Coordinate(std::abs(y1 - y0)) + "\" " + style + "/>\n";
}

std::string Text(double x, double y, const std::string& text, const char* anchor,
                 const std::string& extra = "") {
  return "<text x=\"" + Coordinate(x) + "\" y=\"" + Coordinate(y) + "\" text-anchor=\"" + anchor +
         "\"" + (extra.empty() ? "" : " " + extra) + ">" + XmlText(text) + "</text>\n";
}

std::string Polyline(const std::vector<std::pair<double, double>>& points, const char* style) {
  std::string out = "<polyline fill=\"none\" " + std::string(style) + " points=\"";
  for (std::size_t i = 0; i < points.size(); ++i)
    out += (i ? " " : "") + Coordinate(points[i].first) + "," + Coordinate(points[i].second);
  return out + "\"/>\n";
}

// A viewport that clips what is drawn in it to the frame: a nested svg element, which needs no
// id (ids would have to be unique over the whole page).
std::string ClipOpen(double x0, double y0, double x1, double y1) {
  const std::string box =
      Coordinate(x0) + " " + Coordinate(y0) + " " + Coordinate(x1 - x0) + " " + Coordinate(y1 - y0);
  return "<svg x=\"" + Coordinate(x0) + "\" y=\"" + Coordinate(y0) + "\" width=\"" +
         Coordinate(x1 - x0) + "\" height=\"" + Coordinate(y1 - y0) + "\" viewBox=\"" + box +
         "\" overflow=\"hidden\">\n";
}

// Markers, shared by the plot and its legend.
std::string Circle(double x, double y) {
  return "<circle cx=\"" + Coordinate(x) + "\" cy=\"" + Coordinate(y) +
         "\" r=\"4\" fill=\"#fff\" stroke=\"#000\" stroke-width=\"1.4\"/>\n";
}
std::string Cross(double x, double y) {
  return "<path d=\"M" + Coordinate(x - 3) + "," + Coordinate(y - 3) + "l6,6m0,-6l-6,6\" " +
         "stroke=\"#555\" stroke-width=\"1.2\"/>\n";
}

constexpr char kExactStyle[] = "stroke=\"#000\" stroke-width=\"1.5\"";
constexpr char kFilterStyle[] = "stroke=\"#1f5fa8\" stroke-width=\"1.5\" stroke-dasharray=\"7 4\"";
constexpr char kModelStyle[] = "stroke=\"#b8402a\" stroke-width=\"3\" stroke-linejoin=\"miter\"";
constexpr char kDigitizedStyle[] = "stroke=\"#555\" stroke-width=\"1\" stroke-dasharray=\"2 3\"";
constexpr char kBandStyle[] = "fill=\"#8a8a8a\" fill-opacity=\"0.3\" stroke=\"none\"";
constexpr char kGridStyle[] = "stroke=\"#d4d4d4\" stroke-width=\"0.8\"";
constexpr char kFrameStyle[] = "fill=\"none\" stroke=\"#000\" stroke-width=\"1\"";
constexpr char kTickStyle[] = "stroke=\"#000\" stroke-width=\"1\"";

// The segments of a sounding of any array, each in its own colour, line and marker, so that they
// stay apart printed in grey.
constexpr const char* kSegmentColours[] = {"#000000", "#1f5fa8", "#b8402a",
                                           "#2a8a3e", "#8a4fb0", "#b07a1f"};
constexpr const char* kSegmentDashes[] = {"", "7 3", "2 2", "9 3 2 3"};
std::string SegmentColour(std::size_t k) { return kSegmentColours[k % std::size(kSegmentColours)]; }
std::string SegmentLineStyle(std::size_t k) {
  const std::string dash = kSegmentDashes[k % std::size(kSegmentDashes)];
  return "stroke=\"" + SegmentColour(k) + "\" stroke-width=\"1.5\"" +
         (dash.empty() ? "" : " stroke-dasharray=\"" + dash + "\"");
}
// A circle, a square, a diamond or a triangle, open.
std::string SegmentMarker(double x, double y, std::size_t k) {
  const std::string style =
      " fill=\"#fff\" stroke=\"" + SegmentColour(k) + "\" stroke-width=\"1.4\"/>\n";
  switch (k % 4) {
    case 0:
      return "<circle cx=\"" + Coordinate(x) + "\" cy=\"" + Coordinate(y) + "\" r=\"4\"" + style;
    case 1:
      return "<rect x=\"" + Coordinate(x - 3.5) + "\" y=\"" + Coordinate(y - 3.5) +
             "\" width=\"7\" height=\"7\"" + style;
    case 2:
      return "<path d=\"M" + Coordinate(x) + "," + Coordinate(y - 5) + "l5,5l-5,5l-5,-5z\"" + style;
    default:
      return "<path d=\"M" + Coordinate(x) + "," + Coordinate(y - 5) + "l5,8.5h-10z\"" + style;
  }
}

// The least and greatest of the values, positive ones only.
struct Extent {
  double low = std::numeric_limits<double>::infinity();
  double high = 0;
  void add(double v) {
    if (v > 0 && std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
  }
  bool empty() const { return !(high > 0); }
};

std::string LegendEntry(double& x, double y, const std::string& sample, const std::string& name) {
  std::string out = sample + Text(x + 26, y + 4, name, "start");
  x += 34 + 7.0 * static_cast<double>(name.size());
  return out;
}

std::string Legend(const ReportSounding& s) {
  std::string out;
  double x = kLeft;
  const double y = 14;
  auto lineSample = [&](const char* style) { return Line(x, y, x + 22, y, style); };
  for (std::size_t k = 0; k < s.segments.size(); ++k) {
    const std::string name = s.segments[k].name.empty() ? "readings" : s.segments[k].name;
    out += LegendEntry(
        x, y, Line(x, y, x + 22, y, SegmentLineStyle(k).c_str()) + SegmentMarker(x + 11, y, k),
        name);
  }
  if (!s.segments.empty()) {
    // The readings and their curves stand for the points and the exact response.
  } else if (!s.fieldPoints.empty()) {
    out += LegendEntry(x, y, Circle(x + 11, y), "field points");
  }
  if (!s.digitized.empty())
    out += LegendEntry(x, y, lineSample(kDigitizedStyle) + Cross(x + 11, y), "digitized curve");
  if (!s.exactResponse.empty()) out += LegendEntry(x, y, lineSample(kExactStyle), "exact response");
  if (std::any_of(s.segments.begin(), s.segments.end(),
                  [](const ReportSegment& g) { return !g.response.empty(); }))
    out += "<text x=\"" + Coordinate(kRight) + "\" y=\"" + Coordinate(y + 18) +
           "\" text-anchor=\"end\" font-size=\"10\">lines: the model's exact response</text>\n";
  if (!s.filterCurve.empty()) out += LegendEntry(x, y, lineSample(kFilterStyle), "filter's curve");
  if (!s.layers.empty()) out += LegendEntry(x, y, lineSample(kModelStyle), "model");
  const bool ranges = std::any_of(s.layers.begin(), s.layers.end(), [](const LayerValues& l) {
    return l.resistivityMin || l.bottomMin;
  });
  if (ranges) out += LegendEntry(x, y, Rect(x, y - 6, x + 22, y + 6, kBandStyle), "ranges");
  return out;
}

// Grid, ticks and labels of a log axis along x (labels under `labelY` when it is not 0).
std::string XAxis(const AxisScale& x, double top, double bottom, bool labels) {
  std::string out;
  for (double v : PlotLogTicks(x.from(), x.to())) {
    out += Line(x(v), top, x(v), bottom, kGridStyle);
    out += Line(x(v), bottom, x(v), bottom + 5, kTickStyle);
    if (labels) out += Text(x(v), bottom + 18, TickLabel(v), "middle");
  }
  return out;
}

std::string LogYAxis(const AxisScale& y, double left, double right) {
  std::string out;
  for (double v : PlotLogTicks(y.from(), y.to())) {
    out += Line(left, y(v), right, y(v), kGridStyle);
    out += Line(left - 5, y(v), left, y(v), kTickStyle);
    out += Text(left - 8, y(v) + 4, TickLabel(v), "end");
  }
  return out;
}

std::string ModelSteps(const ReportSounding& s, const AxisScale& x, const AxisScale& y) {
  std::vector<std::pair<double, double>> points;
  const double leftEdge = x(x.from()) - 10, rightEdge = x(x.to()) + 10;
  double at = leftEdge;
  for (const LayerValues& layer : s.layers) {
    const double rho = y(layer.resistivity);
    points.emplace_back(at, rho);
    at = layer.bottom ? x(*layer.bottom) : rightEdge;
    points.emplace_back(at, rho);
  }
  return Polyline(points, kModelStyle);
}

// The grey bands of the model's ranges: each layer's resistivity over its depths, and each
// interface's depth over the step between the two layers.
std::string RangeBands(const ReportSounding& s, const AxisScale& x, const AxisScale& y) {
  std::string out;
  const double leftEdge = x(x.from()) - 10, rightEdge = x(x.to()) + 10;
  double top = leftEdge;
  for (std::size_t i = 0; i < s.layers.size(); ++i) {
    const LayerValues& layer = s.layers[i];
    const double bottom = layer.bottom ? x(*layer.bottom) : rightEdge;
    if (layer.resistivityMin && layer.resistivityMax)
      out += Rect(top, y(*layer.resistivityMin), bottom, y(*layer.resistivityMax), kBandStyle);
    if (layer.bottomMin && layer.bottomMax && i + 1 < s.layers.size()) {
      const double a = y(layer.resistivity), b = y(s.layers[i + 1].resistivity);
      out += Rect(x(*layer.bottomMin), std::min(a, b) - 4, x(*layer.bottomMax), std::max(a, b) + 4,
                  kBandStyle);
    }
    top = bottom;
  }
  return out;
}

std::string Curve(const std::vector<CurvePoint>& curve, const AxisScale& x, const AxisScale& y,
                  const char* style) {
  std::vector<std::pair<double, double>> points;
  for (const CurvePoint& p : curve)
    if (p.spacing > 0 && p.resistivity > 0 && std::isfinite(p.spacing) &&
        std::isfinite(p.resistivity))
      points.emplace_back(x(p.spacing), y(p.resistivity));
  return points.empty() ? "" : Polyline(points, style);
}

// The residual axis: symmetric, at least +-2 %, to a round number.
double ResidualLimit(const std::vector<CurvePoint>& residuals) {
  double worst = 0;
  for (const CurvePoint& r : residuals)
    if (std::isfinite(r.resistivity)) worst = std::max(worst, std::abs(r.resistivity));
  for (double limit : {2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0})
    if (worst <= limit) return limit;
  return 1000;
}

std::string Residuals(const ReportSounding& s, const AxisScale& x) {
  std::string out;
  const double limit = ResidualLimit(s.residuals);
  const AxisScale y = AxisScale::Linear(-limit, limit, kResidualBottom, kResidualTop);
  out += XAxis(x, kResidualTop, kResidualBottom, false);
  for (double v : {-limit, 0.0, limit}) {
    out += Line(kLeft - 5, y(v), kLeft, y(v), kTickStyle);
    out += Text(kLeft - 8, y(v) + 4, TickLabel(v), "end");
  }
  out += Line(kLeft, y(0), kRight, y(0), "stroke=\"#000\" stroke-width=\"0.8\"");
  // Clamped to the axis, so drawn unclipped: a point on the frame stays whole.
  auto mark = [&](const CurvePoint& r, const std::string& colour, const std::string& marker) {
    if (!(r.spacing > 0) || !std::isfinite(r.resistivity)) return;
    const double value = std::clamp(r.resistivity, -limit, limit);
    out += Line(x(r.spacing), y(0), x(r.spacing), y(value),
                ("stroke=\"" + colour + "\" stroke-width=\"1\"").c_str());
    out += marker.empty() ? Circle(x(r.spacing), y(value)) : marker;
  };
  if (s.segments.empty()) {
    for (const CurvePoint& r : s.residuals) mark(r, "#000", "");
  } else {
    for (std::size_t k = 0; k < s.segments.size(); ++k)
      for (const CurvePoint& r : s.segments[k].residuals)
        mark(r, SegmentColour(k),
             SegmentMarker(x(r.spacing), y(std::clamp(r.resistivity, -limit, limit)), k));
  }
  out += Rect(kLeft, kResidualTop, kRight, kResidualBottom, kFrameStyle);
  out +=
      Text(20, (kResidualTop + kResidualBottom) / 2, "Residual (%)", "middle",
           "transform=\"rotate(-90 20 " + Coordinate((kResidualTop + kResidualBottom) / 2) + ")\"");
  return out;
}

// The top and bottom of point i's cell in the pseudosection: halfway (in log spacing) to its
// neighbours, and a sixteenth of a decade beyond the first and the last.
std::pair<double, double> CellEdges(const std::vector<CurvePoint>& points, std::size_t i) {
  const double at = points[i].spacing, step = std::pow(10.0, 1.0 / 16);
  const double before =
      i > 0 && points[i - 1].spacing > 0 ? std::sqrt(points[i - 1].spacing * at) : at / step;
  const double after = i + 1 < points.size() && points[i + 1].spacing > 0
                           ? std::sqrt(points[i + 1].spacing * at)
                           : at * step;
  return {before, after};
}

}  // namespace

bool HasPlot(const ReportSounding& s) { return !s.fieldPoints.empty() || !s.digitized.empty(); }

std::string SoundingPlotSvg(const ReportSounding& s) {
  Extent spacing, rho;
  for (const auto* curve : {&s.fieldPoints, &s.digitized, &s.filterCurve}) {
    for (const CurvePoint& p : *curve) spacing.add(p.spacing), rho.add(p.resistivity);
  }
  for (const CurvePoint& p : s.exactResponse) rho.add(p.resistivity);
  for (const ReportSegment& segment : s.segments)
    for (const CurvePoint& p : segment.response) rho.add(p.resistivity);
  // The model and the bounded ends of its ranges, so that a band shows where it ends; a side
  // the search could not bound runs off the frame.
  for (const LayerValues& layer : s.layers) {
    rho.add(layer.resistivity);
    if (layer.bottom) spacing.add(*layer.bottom);
    if (layer.resistivityMin && !IsUnbounded(layer, "resistivity_min"))
      rho.add(*layer.resistivityMin);
    if (layer.resistivityMax && !IsUnbounded(layer, "resistivity_max"))
      rho.add(*layer.resistivityMax);
    if (layer.bottomMin && !IsUnbounded(layer, "bottom_min")) spacing.add(*layer.bottomMin);
    if (layer.bottomMax && !IsUnbounded(layer, "bottom_max")) spacing.add(*layer.bottomMax);
  }
  if (spacing.empty()) spacing.add(1), spacing.add(10);
  if (rho.empty()) rho.add(1), rho.add(10);
  // A little room, so that no curve runs along the frame.
  const auto [xLow, xHigh] = DecadesAround(spacing.low, spacing.high);
  const auto [yLow, yHigh] = DecadesAround(rho.low / 1.03, rho.high * 1.03);
  const AxisScale x = AxisScale::Log(xLow, xHigh, kLeft, kRight);
  const AxisScale y = AxisScale::Log(yLow, yHigh, kPlotBottom, kPlotTop);

  std::string out = Open(kWidth, kHeight, "Sounding " + s.number + ": " + s.title);
  out += Rect(0, 0, kWidth, kHeight, "fill=\"#fff\"");
  out += Legend(s);
  out += XAxis(x, kPlotTop, kPlotBottom, true);
  out += LogYAxis(y, kLeft, kRight);
  out += ClipOpen(kLeft, kPlotTop, kRight, kPlotBottom);
  out += RangeBands(s, x, y);
  if (!s.layers.empty()) out += ModelSteps(s, x, y);
  out += Curve(s.exactResponse, x, y, kExactStyle);
  out += Curve(s.filterCurve, x, y, kFilterStyle);
  out += Curve(s.digitized, x, y, kDigitizedStyle);
  for (std::size_t k = 0; k < s.segments.size(); ++k)
    out += Curve(s.segments[k].response, x, y, SegmentLineStyle(k).c_str());
  out += "</svg>\n";
  // The markers lie within the axes by their making; unclipped, one on the frame stays whole.
  // A reading that is no positive number (a failed sounding's) has no place on log axes.
  auto drawable = [](const CurvePoint& p) {
    return p.spacing > 0 && p.resistivity > 0 && std::isfinite(p.spacing) &&
           std::isfinite(p.resistivity);
  };
  for (const CurvePoint& p : s.digitized)
    if (drawable(p)) out += Cross(x(p.spacing), y(p.resistivity));
  if (s.segments.empty())
    for (const CurvePoint& p : s.fieldPoints)
      if (drawable(p)) out += Circle(x(p.spacing), y(p.resistivity));
  for (std::size_t k = 0; k < s.segments.size(); ++k)
    for (const CurvePoint& p : s.segments[k].points)
      if (drawable(p)) out += SegmentMarker(x(p.spacing), y(p.resistivity), k);
  out += Rect(kLeft, kPlotTop, kRight, kPlotBottom, kFrameStyle);
  out += Text((kLeft + kRight) / 2, kPlotBottom + 36,
              (s.spacingName == "a" ? "Spacing a" : s.spacingName) + ", and depth of the model (" +
                  s.unit + ")",
              "middle");
  const double middle = (kPlotTop + kPlotBottom) / 2;
  out += Text(18, middle, "Apparent resistivity (ohm-m)", "middle",
              "transform=\"rotate(-90 18 " + Coordinate(middle) + ")\"");
  if (!s.residuals.empty()) out += Residuals(s, x);
  return out + "</svg>\n";
}

std::string PseudosectionSvg(const SurveyReport& report) {
  // Columns: the soundings that have points, at their distance or in order.
  struct Column {
    const ReportSounding* sounding;
    const std::vector<CurvePoint>* points;
    double at;
    double scale;  // from the sounding's unit to the picture's
  };
  std::vector<Column> columns;
  for (const ReportSounding& s : report.soundings) {
    const std::vector<CurvePoint>& points = s.fieldPoints.empty() ? s.digitized : s.fieldPoints;
    if (points.empty() || (report.positioned && !s.distance)) continue;
    const double at = report.positioned ? *s.distance : static_cast<double>(columns.size());
    columns.push_back({&s, &points, at, 1});
  }
  if (columns.empty()) return "";
  std::stable_sort(columns.begin(), columns.end(),
                   [](const Column& a, const Column& b) { return a.at < b.at; });
  // One unit down the picture: the soundings' own when they agree, else metres.
  const bool oneUnit = std::all_of(columns.begin(), columns.end(), [&](const Column& c) {
    return c.sounding->unit == columns.front().sounding->unit;
  });
  const std::string unit = oneUnit ? columns.front().sounding->unit : "m";
  // The spacing axis runs from the top of the first cell to the bottom of the last, so that
  // the frame holds every cell whole and no decade stands empty.
  Extent spacing;
  for (Column& c : columns) {
    if (c.sounding->unit != unit) c.scale = kMetresPerFoot;
    for (std::size_t i = 0; i < c.points->size(); ++i) {
      if (!((*c.points)[i].spacing > 0)) continue;
      const auto [before, after] = CellEdges(*c.points, i);
      spacing.add(before * c.scale), spacing.add(after * c.scale);
    }
  }
  if (spacing.empty()) return "";

  constexpr double width = 760, height = 330;
  constexpr double left = 70, right = 640, top = 52, bottom = 280;
  constexpr double barLeft = 668, barRight = 686;
  const double sLow = spacing.low, sHigh = spacing.high;
  const AxisScale y = AxisScale::Log(sLow, sHigh, top, bottom);

  // The columns reach along the line as the section's do, so that the two figures agree and a
  // gap in the line stays a gap; soundings at one distance share its place side by side.
  const std::size_t n = columns.size();
  std::vector<double> distinct;
  for (const Column& c : columns)
    if (distinct.empty() || c.at > distinct.back()) distinct.push_back(c.at);
  const std::vector<std::pair<double, double>> extents = DistanceExtents(distinct);
  // Each sounding's mark stands at its distance, or in the middle of its share of one.
  std::vector<double> from(n), to(n), mark(n);
  for (std::size_t j = 0, i = 0; j < n; ++i) {
    std::size_t end = j;  // the soundings j..end-1 stand at distinct[i]
    while (end < n && columns[end].at == distinct[i]) ++end;
    const auto [a, b] = extents[i];
    const double share = (b - a) / static_cast<double>(end - j);
    for (std::size_t k = j; k < end; ++k) {
      from[k] = a + share * static_cast<double>(k - j);
      to[k] = from[k] + share;
      mark[k] = end - j == 1 ? distinct[i] : (from[k] + to[k]) / 2;
    }
    j = end;
  }
  double lineFrom = from.front(), lineTo = to.back();
  if (!(lineTo > lineFrom)) lineFrom -= 0.5, lineTo += 0.5;
  const AxisScale x = AxisScale::Linear(lineFrom, lineTo, left, right);
  const double logLow = report.pseudoLogRhoLow, logHigh = report.pseudoLogRhoHigh;
  const double span = logHigh - logLow;
  auto colour = [&](double rho) {
    return HexColour(Viridis((std::log10(rho) - logLow) / (span > 0 ? span : 1)));
  };

  std::string out = Open(width, height, "Measured pseudosection");
  out += Rect(0, 0, width, height, "fill=\"#fff\"");
  out += Rect(left, top, right, bottom, "fill=\"#fff\"");
  // Cells that meet on a fraction of a pixel would show a hairline of the page between them:
  // their edges are drawn crisp, and each but a column's last reaches half a pixel under the
  // next, which covers it.
  std::string cells = "<g shape-rendering=\"crispEdges\">\n", marks;
  double labelsEnd = -1e9;  // the right end of the last number written over the columns
  // On a line of more soundings than the picture has pixels, a pixel shows the first sounding
  // that falls in it, a pixel wide: the rest would be cells thinner than a pixel, which draw
  // nothing and weigh megabytes.
  double drawnTo = -1e9;  // the right end of the last column drawn
  for (std::size_t j = 0; j < n; ++j) {
    const double scale = columns[j].scale;
    const std::vector<CurvePoint>& points = *columns[j].points;
    const double cellFrom = x(from[j]);
    if (cellFrom < drawnTo - 1e-9 && x(to[j]) <= drawnTo) continue;
    const double cellTo = std::max(x(to[j]), std::floor(cellFrom) + 1);
    drawnTo = cellTo;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const CurvePoint& p = points[i];
      if (!(p.spacing > 0) || !(p.resistivity > 0) || !std::isfinite(p.resistivity)) continue;
      const auto [before, after] = CellEdges(points, i);
      const double overlap = i + 1 < points.size() ? 0.5 : 0;
      cells += Rect(cellFrom, y(before * scale), cellTo, y(after * scale) + overlap,
                    "fill=\"" + colour(p.resistivity) + "\"");
    }
    // The sounding's mark and number above its place (its share of it, beside another); on a
    // crowded line the marks narrow to their columns and a number that would run into the one
    // before it gives way.
    const double cx = x(mark[j]);
    const double half = std::clamp((x(to[j]) - x(from[j])) * 0.4, 1.5, 5.0);
    marks += "<path d=\"M" + Coordinate(cx - half) + "," + Coordinate(top - 10) + "h" +
             Coordinate(2 * half) + "l" + Coordinate(-half) + ",8z\"/>\n";
    const std::string& number = columns[j].sounding->number;
    const double labelHalf = 3.8 * static_cast<double>(number.size()) + 2;
    if (cx - labelHalf >= labelsEnd) {
      marks += Text(cx, top - 15, number, "middle");
      labelsEnd = cx + labelHalf;
    }
  }
  out += cells + "</g>\n" + marks;
  out += Rect(left, top, right, bottom, kFrameStyle);
  for (double v : PlotLogTicks(sLow, sHigh)) {
    out += Line(left - 5, y(v), left, y(v), kTickStyle);
    out += Text(left - 8, y(v) + 4, TickLabel(v), "end");
  }
  const double middle = (top + bottom) / 2;
  // The axis names the arrays' spacings: a for Wenner, AB/2 for Schlumberger ...
  std::vector<std::string> names;
  for (const Column& c : columns)
    if (std::find(names.begin(), names.end(), c.sounding->spacingName) == names.end())
      names.push_back(c.sounding->spacingName);
  std::string spacingNames;
  for (const std::string& name : names) spacingNames += (spacingNames.empty() ? "" : ", ") + name;
  out += Text(18, middle, "Spacing " + spacingNames + " (" + unit + ")", "middle",
              "transform=\"rotate(-90 18 " + Coordinate(middle) + ")\"");
  if (report.positioned) {
    for (double d : LinearTicks(lineFrom, lineTo, 8)) {
      out += Line(x(d), bottom, x(d), bottom + 5, kTickStyle);
      out += Text(x(d), bottom + 18, TickLabel(d), "middle");
    }
    out += Text((left + right) / 2, bottom + 38, "Distance (m)", "middle");
  } else {
    out += Text((left + right) / 2, bottom + 24, "Soundings in order of number", "middle");
  }

  // The colour bar, on the pseudosection's own scale.
  const double low = std::pow(10.0, logLow), high = std::pow(10.0, logHigh);
  const AxisScale bar = AxisScale::Log(low, high > low ? high : low * 10, bottom, top);
  constexpr int kSteps = 64;
  out += "<g shape-rendering=\"crispEdges\">\n";
  for (int k = 0; k < kSteps; ++k) {
    const double y0 = top + (bottom - top) * k / kSteps,
                 y1 = top + (bottom - top) * (k + 1) / kSteps;
    const double rho = std::pow(10.0, logHigh - span * (k + 0.5) / kSteps);
    out += Rect(barLeft, y0, barRight, y1 + 0.5, "fill=\"" + colour(rho) + "\"");
  }
  out += "</g>\n";
  out += Rect(barLeft, top, barRight, bottom, kFrameStyle);
  for (double v : PlotLogTicks(bar.from(), bar.to())) {
    out += Line(barRight, bar(v), barRight + 4, bar(v), kTickStyle);
    out += Text(barRight + 7, bar(v) + 4, TickLabel(v), "start");
  }
  out += Text((barLeft + barRight) / 2, top - 15, "ohm-m", "middle");
  return out + "</svg>\n";
}

}  // namespace survey
