#include "survey/section/section_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "survey/files/text_encoding.h"
#include "survey/section/section_contours.h"
#include "survey/section/section_font.h"
#include "survey/section/section_ranges.h"

namespace survey {

namespace {

constexpr double kTitleSize = 15, kAxisTitleSize = 12, kLabelSize = 11;
constexpr Rgb kFrameGrey{96, 96, 96};

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::abs(value) < 1e-9 ? 0.0 : value);
  return text;
}

Shape Rect(double x0, double y0, double x1, double y1, Rgb colour, const char* group) {
  Shape s;
  s.kind = Shape::Kind::kRect;
  s.x0 = x0, s.y0 = y0, s.x1 = x1, s.y1 = y1;
  s.colour = colour;
  s.group = group;
  return s;
}

Shape Upwards(Shape text) {
  text.upwards = true;
  return text;
}

Rgb Faded(Rgb colour, double toWhite) {
  auto mix = [&](unsigned char c) {
    return static_cast<unsigned char>(std::lround(c + (255 - c) * toWhite));
  };
  return {mix(colour.r), mix(colour.g), mix(colour.b)};
}

constexpr Rgb kHatchGrey{90, 90, 90}, kFailedGrey{236, 236, 236};
constexpr double kHatchStep = 7;

// Diagonal lines across a rectangle, rising to the right, on one pitch over the whole picture so
// that neighbouring cells' hatching runs on.
void Hatch(double x0, double y0, double x1, double y1, Rgb colour, const char* group,
           std::vector<Shape>& shapes) {
  if (!(x1 > x0) || !(y1 > y0)) return;
  // Lines x + y = k: from the bottom or left edge to the top or right edge.
  for (double k = std::ceil((x0 + y0) / kHatchStep) * kHatchStep; k < x1 + y1; k += kHatchStep) {
    const double ax = std::max(x0, k - y1), ay = k - ax;
    const double bx = std::min(x1, k - y0), by = k - bx;
    if (bx > ax) shapes.push_back(Line(ax, ay, bx, by, colour, 0.8, group));
  }
}

void DrawLayers(const Section& section, const SectionLayout& l, std::vector<Shape>& shapes) {
  for (std::size_t j = 0; j < section.columns.size(); ++j) {
    const SectionColumn& c = section.columns[j];
    // Rows in whole pixels: a layer's foot is the next one's head, and the frame's foot the last's.
    auto row = [&](double depth) { return std::round(l.DepthY(depth)); };
    if (c.failed) {
      shapes.push_back(Rect(l.columnLeft[j], row(l.depthTop), l.columnRight[j], row(l.depthBottom),
                            kFailedGrey, "failed"));
      continue;
    }
    const double seen = c.visibleDepth > 0 ? row(c.visibleDepth) : row(l.depthBottom);
    for (std::size_t i = 0; i < c.resistivities.size(); ++i) {
      const double top = i == 0 ? row(l.depthTop) : row(c.depths[i - 1]);
      const double bottom = i + 1 == c.resistivities.size() ? row(l.depthBottom) : row(c.depths[i]);
      const double colouredFoot = std::min(bottom, seen);
      if (!(colouredFoot > top)) continue;
      const bool unresolved = i < c.unresolved.size() && c.unresolved[i];
      // A value the fit could not pin down is no colour to read off the scale: faded, hatched.
      const Rgb colour = l.ColourOf(c.resistivities[i]);
      shapes.push_back(Rect(l.columnLeft[j], top, l.columnRight[j], colouredFoot,
                            unresolved ? Faded(colour, 0.65) : colour, "layers"));
      if (unresolved)
        Hatch(l.columnLeft[j], top, l.columnRight[j], colouredFoot, kHatchGrey, "unresolved",
              shapes);
    }
    if (seen < row(l.depthBottom))
      shapes.push_back(
          Rect(l.columnLeft[j], seen, l.columnRight[j], row(l.depthBottom), kUnseenGrey, "unseen"));
  }
}

// Where columns are too narrow for bars: each interface's depth range as a light band across its
// column, the layers' colours faded within it, so that the bands of neighbours run on along the
// line.
void DrawRangeBands(const Section& section, const SectionLayout& l, std::vector<Shape>& shapes) {
  for (std::size_t j = 0; j < section.columns.size(); ++j) {
    const SectionColumn& c = section.columns[j];
    for (const auto& [top, bottom] : c.depthRanges) {
      // Nothing below what the sounding sees: that stays grey.
      const double floor =
          c.visibleDepth > 0 ? std::min(c.visibleDepth, l.depthBottom) : l.depthBottom;
      const double from = std::max(top, l.depthTop), to = std::min(bottom, floor);
      if (!(to > from)) continue;
      // The band in pieces between the model's interfaces, each of its layer's colour.
      std::vector<double> edges{from};
      for (double d : c.depths)
        if (d > from && d < to) edges.push_back(d);
      edges.push_back(to);
      for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        const double middle = (edges[k] + edges[k + 1]) / 2;
        std::size_t layer = 0;
        while (layer < c.depths.size() && c.depths[layer] < middle) ++layer;
        shapes.push_back(Rect(l.columnLeft[j], std::round(l.DepthY(edges[k])), l.columnRight[j],
                              std::round(l.DepthY(edges[k + 1])),
                              Faded(l.ColourOf(c.resistivities[layer]), 0.55), "depth-ranges"));
      }
    }
  }
}

// The interfaces of few-layer models, as lines across their columns: their contours would all
// fall on them.
void DrawInterfaces(const Section& section, const SectionLayout& l, std::vector<Shape>& shapes) {
  for (std::size_t j = 0; j < section.columns.size(); ++j) {
    const SectionColumn& c = section.columns[j];
    for (const LayerValues& layer : WholeLayersOf(c)) {
      if (!layer.bottom) continue;
      const double depth = *layer.bottom;
      if (depth < l.depthTop || depth > l.depthBottom) continue;
      if (c.visibleDepth > 0 && depth > c.visibleDepth) continue;
      const double y = std::round(l.DepthY(depth));
      shapes.push_back(Line(l.columnLeft[j], y, l.columnRight[j], y, kBlack, 1.2, "interfaces"));
    }
  }
}

void DrawGaps(const SectionLayout& l, std::vector<Shape>& shapes) {
  for (const auto& [x0, x1] : l.gaps) {
    const double middle = l.plotTop + l.plotHeight / 2.0;
    for (double x : {x0, x1})
      shapes.push_back(Line(x, l.plotTop, x, l.plotTop + l.plotHeight, kFrameGrey, 1, "gaps"));
    Shape label = Text((x0 + x1) / 2, middle + kLabelSize * 0.36, "gap", kLabelSize,
                       Shape::Anchor::kMiddle, "gaps");
    if (TextWidth(label.text, kLabelSize) + 4 > x1 - x0) {
      label = Upwards(Text((x0 + x1) / 2 + kLabelSize * 0.36, middle, "gap", kLabelSize,
                           Shape::Anchor::kMiddle, "gaps"));
    }
    shapes.push_back(label);
  }
}

// Bars across the depths each interface could take; an interface outside the axis is left out.
// A line's ranges are bands instead.
void DrawDepthRanges(const Section& section, const SectionLayout& l, std::vector<Shape>& shapes) {
  if (section.lineModel) return;
  for (std::size_t j = 0; j < section.columns.size(); ++j) {
    const double x = l.columnCentre[j];
    for (const auto& [top, bottom] : section.columns[j].depthRanges) {
      if (top > l.depthBottom || bottom < l.depthTop) continue;
      const double y0 = l.DepthY(top), y1 = l.DepthY(bottom);
      for (double width : {4.0, 2.0}) {
        const Rgb colour = width > 2 ? kWhite : kBlack;
        shapes.push_back(Line(x, y0, x, y1, colour, width, "depth-ranges"));
        shapes.push_back(Line(x - 4, y0, x + 4, y0, colour, width, "depth-ranges"));
        shapes.push_back(Line(x - 4, y1, x + 4, y1, colour, width, "depth-ranges"));
      }
    }
  }
}

// Whether a gap of the profile lies between two columns.
bool GapBetween(const SectionLayout& l, std::size_t a, std::size_t b) {
  return std::any_of(l.gaps.begin(), l.gaps.end(), [&](const auto& gap) {
    return gap.first >= l.columnCentre[a] && gap.second <= l.columnCentre[b];
  });
}

// A line model's interfaces joined from column to column, each over a band of its ranges; a
// gap of the profile, or a column without the interface, ends a run.
void DrawLineInterfaces(const Section& section, const SectionLayout& l,
                        std::vector<Shape>& shapes) {
  std::size_t most = 0;
  for (const SectionColumn& c : section.columns) most = std::max(most, c.interfaces.size());
  // Through the columns' centres, from the first's left edge to the last's right edge.
  auto through = [&](const std::vector<std::size_t>& run, auto depthOf) {
    std::vector<std::pair<double, double>> points{
        {l.columnLeft[run.front()], l.DepthY(depthOf(run.front()))}};
    for (std::size_t j : run) points.push_back({l.columnCentre[j], l.DepthY(depthOf(j))});
    points.push_back({l.columnRight[run.back()], l.DepthY(depthOf(run.back()))});
    return points;
  };
  for (std::size_t k = 0; k < most; ++k) {
    std::vector<std::size_t> run;
    auto finish = [&] {
      if (run.empty()) return;
      const bool ranged = std::all_of(run.begin(), run.end(), [&](std::size_t j) {
        return section.columns[j].depthRanges.size() > k;
      });
      if (ranged) {
        Shape band;
        band.kind = Shape::Kind::kPolygon;
        band.colour = kWhite;
        band.opacity = 0.45;
        band.group = "line-ranges";
        band.points =
            through(run, [&](std::size_t j) { return section.columns[j].depthRanges[k].first; });
        const auto foot =
            through(run, [&](std::size_t j) { return section.columns[j].depthRanges[k].second; });
        band.points.insert(band.points.end(), foot.rbegin(), foot.rend());
        shapes.push_back(band);
      }
      const auto line =
          through(run, [&](std::size_t j) { return section.columns[j].interfaces[k]; });
      for (double width : {4.0, 2.0})
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
          shapes.push_back(Line(line[i].first, line[i].second, line[i + 1].first,
                                line[i + 1].second, width > 2 ? kWhite : kBlack, width,
                                "line-interfaces"));
      run.clear();
    };
    for (std::size_t j = 0; j < section.columns.size(); ++j) {
      if (section.columns[j].interfaces.size() <= k) {
        finish();
        continue;
      }
      if (!run.empty() && GapBetween(l, run.back(), j)) finish();
      run.push_back(j);
    }
    finish();
  }
}

// A borehole at each column with a known depth: a line from the surface to it, a tick there and
// the depth beside it.
void DrawBoreholes(const Section& section, const SectionLayout& l, std::vector<Shape>& shapes) {
  for (std::size_t j = 0; j < section.columns.size(); ++j) {
    const SectionColumn& c = section.columns[j];
    if (c.priorDepths.empty()) continue;
    const double x = l.columnCentre[j];
    const double deepest = *std::max_element(c.priorDepths.begin(), c.priorDepths.end());
    for (double width : {5.0, 3.0})
      shapes.push_back(Line(x, l.DepthY(l.depthTop), x, l.DepthY(deepest),
                            width > 3 ? kWhite : kBlack, width, "boreholes"));
    for (double depth : c.priorDepths) {
      const double at = l.DepthY(depth);
      shapes.push_back(Line(x - 6, at, x + 6, at, kBlack, 3, "boreholes"));
      char text[32];
      // With its unit: the contours' labels beside it are resistivities.
      std::snprintf(text, sizeof text, "%.3g %s", depth,
                    section.depthUnit == DepthUnit::kFeet ? "ft" : "m");
      Shape label =
          Text(x + 9, at + kLabelSize * 0.36, text, kLabelSize, Shape::Anchor::kStart, "boreholes");
      label.boxed = true;
      shapes.push_back(label);
    }
  }
}

void DrawFrame(const SectionLayout& l, std::vector<Shape>& shapes) {
  const double right = l.plotLeft + l.plotWidth, foot = l.plotTop + l.plotHeight;
  shapes.push_back(Line(l.plotLeft, l.plotTop, right, l.plotTop, kBlack, 1, "frame"));
  shapes.push_back(Line(l.plotLeft, foot, right, foot, kBlack, 1, "frame"));
  shapes.push_back(Line(l.plotLeft, l.plotTop, l.plotLeft, foot, kBlack, 1, "frame"));
  shapes.push_back(Line(right, l.plotTop, right, foot, kBlack, 1, "frame"));
}

void DrawDepthAxis(const Section& section, const SectionLayout& l, std::vector<Shape>& shapes) {
  std::vector<double> ticks;
  if (l.depthScale == DepthScale::kLinear) {
    for (double d = l.depthTop; d <= l.depthBottom + l.depthStep * 1e-6; d += l.depthStep)
      ticks.push_back(d);
  } else {
    ticks = LogTicks(l.depthTop, l.depthBottom, {1, 2, 5});
  }
  for (double depth : ticks) {
    const double y = l.DepthY(depth);
    shapes.push_back(Line(l.plotLeft - 5, y, l.plotLeft, y, kBlack, 1, "depth-axis"));
    shapes.push_back(Text(l.plotLeft - 8, y + kLabelSize * 0.36, Number(depth), kLabelSize,
                          Shape::Anchor::kEnd, "depth-axis"));
  }
  const char* title = section.depthUnit == DepthUnit::kFeet ? "Depth (ft)" : "Depth (m)";
  shapes.push_back(Upwards(Text(22, l.plotTop + l.plotHeight / 2.0, title, kAxisTitleSize,
                                Shape::Anchor::kMiddle, "depth-axis")));
}

// A text per column, centred on it, left out where it would touch another or the row's name;
// those of `check` columns (red) are placed first, so that crowding never hides them.
void DrawColumnTexts(const SectionLayout& l, const std::vector<std::string>& texts,
                     const std::vector<Rgb>& colours, double baseline, const char* group,
                     const Shape& rowName, std::vector<Shape>& shapes) {
  std::vector<TextBox> taken{BoxOf(rowName)};
  shapes.push_back(rowName);
  for (bool checks : {true, false}) {
    for (std::size_t j = 0; j < texts.size(); ++j) {
      if (texts[j].empty() || (colours[j] == kCheckRed) != checks) continue;
      // Where the columns are narrower than their texts, those of every n-th (the legend says
      // which); a `check` column's wherever it finds room.
      if (!checks && j % l.labelEvery != 0) continue;
      Shape text =
          Text(l.columnCentre[j], baseline, texts[j], kLabelSize, Shape::Anchor::kMiddle, group);
      text.colour = colours[j];
      TextBox box = BoxOf(text);
      box.x0 -= 1.5, box.x1 += 1.5;  // a little room between neighbours
      if (std::any_of(taken.begin(), taken.end(),
                      [&](const TextBox& t) { return t.Overlaps(box); }))
        continue;
      taken.push_back(box);
      shapes.push_back(text);
    }
  }
}

void DrawMarkersAndMisfits(const Section& section, const SectionLayout& l,
                           std::vector<Shape>& shapes) {
  std::vector<std::string> numbers, misfits;
  std::vector<Rgb> colours;
  for (std::size_t j = 0; j < section.columns.size(); ++j) {
    const SectionColumn& c = section.columns[j];
    const Rgb colour = c.check || c.failed ? kCheckRed : kBlack;
    if (c.failed) {
      // A cross in place of the marker: a sounding whose model is missing, named in the legend.
      const double x = l.columnCentre[j], y = l.plotTop - 7.0;
      shapes.push_back(Line(x - 4, y - 4, x + 4, y + 4, kCheckRed, 2, "markers"));
      shapes.push_back(Line(x - 4, y + 4, x + 4, y - 4, kCheckRed, 2, "markers"));
      numbers.push_back(c.number);
      misfits.emplace_back("failed");
      colours.push_back(colour);
      continue;
    }
    Shape marker;
    marker.kind = Shape::Kind::kPolygon;
    // On a crowded line the markers narrow to their columns, so that they stay apart.
    const double half = std::clamp((l.columnRight[j] - l.columnLeft[j]) * 0.4, 1.5, 5.0);
    marker.points = {{l.columnCentre[j] - half, l.plotTop - 11.0},
                     {l.columnCentre[j] + half, l.plotTop - 11.0},
                     {l.columnCentre[j], l.plotTop - 2.0}};
    marker.colour = colour;
    marker.group = "markers";
    shapes.push_back(marker);
    numbers.push_back(c.number);
    char text[32] = "";
    if (c.exactRmsPercent) std::snprintf(text, sizeof text, "%.1f", *c.exactRmsPercent);
    misfits.emplace_back(text);
    colours.push_back(colour);
  }
  DrawColumnTexts(l, numbers, colours, l.plotTop - 15.0, "sounding-numbers",
                  Text(l.plotLeft + l.plotWidth / 2.0, l.plotTop - 34.0, "Sounding", kAxisTitleSize,
                       Shape::Anchor::kMiddle, "sounding-numbers"),
                  shapes);
  const double foot = l.plotTop + l.plotHeight;
  DrawColumnTexts(
      l, misfits, colours, foot + 16, "misfits",
      Text(l.plotLeft - 8, foot + 16, "misfit %", kLabelSize, Shape::Anchor::kEnd, "misfits"),
      shapes);
}

void DrawDistanceAxis(const SectionLayout& l, std::vector<Shape>& shapes) {
  const double y = l.plotTop + l.plotHeight + 28;
  const double right = l.plotLeft + l.plotWidth;
  shapes.push_back(Line(l.plotLeft, y, right, y, kBlack, 1, "distance-axis"));
  const double step = RoundStep(l.distanceRight - l.distanceLeft, 6);
  for (double d = std::ceil(l.distanceLeft / step - 1e-9) * step;
       d <= l.distanceRight + step * 1e-9; d += step) {
    const double x = l.DistanceX(d);
    shapes.push_back(Line(x, y, x, y + 5, kBlack, 1, "distance-axis"));
    shapes.push_back(
        Text(x, y + 18, Number(d), kLabelSize, Shape::Anchor::kMiddle, "distance-axis"));
  }
  shapes.push_back(Text(l.plotLeft + l.plotWidth / 2.0, y + 38, "Distance (m)", kAxisTitleSize,
                        Shape::Anchor::kMiddle, "distance-axis"));
}

void DrawColourBar(const SectionLayout& l, std::vector<Shape>& shapes) {
  const int foot = l.plotTop + l.plotHeight;
  const double right = l.barLeft + l.barWidth;
  for (int y = l.plotTop; y < foot; ++y)
    shapes.push_back(
        Rect(l.barLeft, y, right, y + 1, l.ColourOf(l.ResistivityAtBarY(y + 0.5)), "colour-bar"));
  shapes.push_back(Line(l.barLeft, l.plotTop, right, l.plotTop, kFrameGrey, 1, "colour-bar"));
  shapes.push_back(Line(l.barLeft, foot, right, foot, kFrameGrey, 1, "colour-bar"));
  shapes.push_back(Line(l.barLeft, l.plotTop, l.barLeft, foot, kFrameGrey, 1, "colour-bar"));
  shapes.push_back(Line(right, l.plotTop, right, foot, kFrameGrey, 1, "colour-bar"));
  const double low = std::pow(10.0, l.logRhoLow), high = std::pow(10.0, l.logRhoHigh);
  std::vector<double> ticks = LogTicks(low, high, {1, 2, 5});
  if (ticks.size() < 2) ticks = LogTicks(low, high, {1, 1.5, 2, 3, 5, 7});
  // Labels where they have room, at least one label's height apart.
  double lastLabel = 1e9;
  for (double rho : ticks) {
    const double y =
        l.plotTop + l.plotHeight * (l.logRhoHigh - std::log10(rho)) / (l.logRhoHigh - l.logRhoLow);
    shapes.push_back(Line(right, y, right + 4, y, kBlack, 1, "colour-bar"));
    if (lastLabel - y < kLabelSize + 2) continue;
    lastLabel = y;
    shapes.push_back(Text(right + 7, y + kLabelSize * 0.36, Number(rho), kLabelSize,
                          Shape::Anchor::kStart, "colour-bar"));
  }
  shapes.push_back(Upwards(Text(right + 60, l.plotTop + l.plotHeight / 2.0, "Resistivity (ohm-m)",
                                kAxisTitleSize, Shape::Anchor::kMiddle, "colour-bar")));
}

void DrawLegend(const SectionLayout& l, std::vector<Shape>& shapes) {
  constexpr double kSample = 14;
  for (const LegendEntry& entry : l.legend) {
    double x = entry.x;
    const double top = entry.baseline - 9, foot = entry.baseline + 1;
    if (entry.mark == LegendEntry::Mark::kHatched) {
      shapes.push_back(Rect(x, top, x + 10, foot,
                            Faded(l.ColourOf(std::pow(10.0, l.logRhoHigh)), 0.65), "legend"));
      Hatch(x, top, x + 10, foot, kHatchGrey, "legend", shapes);
      x += kSample;
    } else if (entry.mark == LegendEntry::Mark::kFailed) {
      shapes.push_back(Line(x + 1, top + 1, x + 9, foot - 1, kCheckRed, 2, "legend"));
      shapes.push_back(Line(x + 1, foot - 1, x + 9, top + 1, kCheckRed, 2, "legend"));
      x += kSample;
    }
    Shape text =
        Text(x, entry.baseline, entry.text, kLegendTextSize, Shape::Anchor::kStart, "legend");
    text.colour = entry.check ? kCheckRed : kBlack;
    shapes.push_back(std::move(text));
  }
}

// The title within the picture: moved to its left margin, then set smaller, and only a title
// too long even then is cut, with an ellipsis.
Shape Title(const std::string& title, const SectionLayout& l) {
  constexpr double kMargin = 8, kLeastSize = 9;
  double x = l.plotLeft, size = kTitleSize;
  auto room = [&] { return l.width - kMargin - x; };
  if (TextWidth(title, size) > room()) x = kMargin;
  while (size > kLeastSize && TextWidth(title, size) > room()) size -= 0.5;
  std::u32string letters = DecodeUtf8(title);
  std::string fitted = title;
  while (!letters.empty() && TextWidth(fitted, size) > room()) {
    letters.pop_back();
    while (!letters.empty() && letters.back() == U' ') letters.pop_back();
    fitted.clear();
    for (char32_t c : letters) AppendUtf8(c, fitted);
    fitted += "\xe2\x80\xa6";  // an ellipsis
  }
  return Text(x, 24, fitted, size, Shape::Anchor::kStart, "title");
}

}  // namespace

TextBox BoxOf(const Shape& s) {
  const double w = TextWidth(s.text, s.fontSize);
  const double ascent = 0.76 * s.fontSize, descent = 0.24 * s.fontSize;
  const double before = s.anchor == Shape::Anchor::kStart    ? 0
                        : s.anchor == Shape::Anchor::kMiddle ? w / 2
                                                             : w;
  const double pad = s.boxed ? 2 : 0;
  if (s.upwards)
    return {s.x0 - ascent - pad, s.y0 - (w - before) - pad, s.x0 + descent + pad,
            s.y0 + before + pad};
  return {s.x0 - before - pad, s.y0 - ascent - pad, s.x0 - before + w + pad, s.y0 + descent + pad};
}

Shape Text(double x, double baseline, std::string text, double size, Shape::Anchor anchor,
           const char* group) {
  Shape s;
  s.kind = Shape::Kind::kText;
  s.x0 = x, s.y0 = baseline;
  s.colour = kBlack;
  s.text = std::move(text);
  s.fontSize = size;
  s.anchor = anchor;
  s.group = group;
  return s;
}

Shape Line(double x0, double y0, double x1, double y1, Rgb colour, double width,
           const char* group) {
  Shape s = Rect(x0, y0, x1, y1, colour, group);
  s.kind = Shape::Kind::kLine;
  s.lineWidth = width;
  return s;
}

std::vector<Shape> DrawSection(const Section& section, const SectionLayout& l,
                               const SectionOptions& options) {
  std::vector<Shape> shapes;
  shapes.push_back(Rect(0, 0, l.width, l.height, kWhite, "background"));
  shapes.push_back(
      Title(options.title.empty() ? section.title + ": resistivity section" : options.title, l));
  DrawLayers(section, l, shapes);
  DrawGaps(l, shapes);
  // The labels keep clear of the bars where they can, and are drawn over them where not.
  std::vector<Shape> bars;
  // A line's interfaces are joined over bands of their ranges instead (DrawLineInterfaces).
  if (l.rangeBands && !section.lineModel)
    DrawRangeBands(section, l, shapes);
  else
    DrawDepthRanges(section, l, bars);
  std::vector<TextBox> barBoxes;
  for (const Shape& bar : bars) {
    const double half = bar.lineWidth / 2;
    barBoxes.push_back({std::min(bar.x0, bar.x1) - half, std::min(bar.y0, bar.y1) - half,
                        std::max(bar.x0, bar.x1) + half, std::max(bar.y0, bar.y1) + half});
  }
  std::vector<Shape> labels;
  if (!section.lineModel) {
    if (l.interfacesOnly)
      DrawInterfaces(section, l, shapes);
    else
      DrawContours(section, l, shapes, labels, barBoxes);
  }
  shapes.insert(shapes.end(), bars.begin(), bars.end());
  if (section.lineModel) DrawLineInterfaces(section, l, shapes);
  shapes.insert(shapes.end(), labels.begin(), labels.end());
  DrawBoreholes(section, l, shapes);
  DrawFrame(l, shapes);
  DrawDepthAxis(section, l, shapes);
  DrawMarkersAndMisfits(section, l, shapes);
  if (section.positioned) DrawDistanceAxis(l, shapes);
  DrawColourBar(l, shapes);
  DrawLegend(l, shapes);
  return shapes;
}

}  // namespace survey
