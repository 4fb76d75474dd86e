/*
 * Draws the field curve and the interpretation on log-log axes and labels them. Both plots follow
 * one order: open the graphics screen, choose the decades, check them, draw the grid, then the
 * curves, and the text last. Points are converted to logarithms and kept in PlotState with a flag
 * for each, so circles can be drawn from it after the curve. The overloads at the end feed the
 * same routines from the program's records.
 */
#include "keltra/plots.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "kelsub/console_routines.h"
#include "keltra/detail/number_text.h"
#include "platform/console.h"
#include "platform/error.h"

namespace keltra {

using keltra::Log10;

namespace {

using kelsub::PrintAt;

int Length(const std::string& text) { return static_cast<int>(text.size()); }

/// Whether every decade of the axes is a number: a value near the ends of the single-precision
/// range (a spacing of 1e38) puts a decade beyond them, which would be labelled "INF" or "0".
bool AxesInRange(const PlotState& plot) {
  // Element 0 is skipped, as the decades count from 1. isnormal turns down zero, infinities, NaN
  // and subnormal numbers alike.
  for (std::size_t k = 1; k < plot.xDecades.size(); ++k)
    if (!std::isnormal(plot.xDecades[k])) return false;
  for (std::size_t k = 1; k < plot.yDecades.size(); ++k)
    if (!std::isnormal(plot.yDecades[k])) return false;
  return true;
}

/// Instead of a curve whose axes cannot be drawn: a message in the middle of the plot screen, and
/// no point of it plotted.
void CurveBeyondTheAxes(platform::Console& console, PlotState& plot) {
  // Emptying the state as well as the screen keeps DrawPointCircles from drawing points left by an
  // earlier plot.
  plot.pointCount = 0;
  plot.plotted.fill(false);
  console.beep();
  kelsub::PrintCentred(console, 12, " VALUES TOO LARGE OR TOO SMALL TO PLOT THIS CURVE ! ");
}

}  // namespace

void OpenPlotScreen(platform::Console& console, DisplayType displayType) {
  console.clear();
  if (displayType == DisplayType::kCga) {
    console.setMode(platform::DisplayMode::kCga);
    console.screen().framebuffer().setViewport(200, 45, 630, 170);
    return;
  }
  // Every type other than kCga and kEga, kNone included, asks for the monochrome mode.
  console.setMode(displayType == DisplayType::kEga ? platform::DisplayMode::kEga
                                                   : platform::DisplayMode::kMono);
  console.screen().framebuffer().setViewport(200, 45, 630, 300);
}

// The stored coordinates are logarithms, so this belongs on the screen where the grid of the same
// plot was drawn.
void DrawPointCircles(platform::Framebuffer& fb, const PlotState& plot) {
  for (int i = 1; i <= plot.pointCount; ++i)
    if (plot.plotted[i]) fb.circle(plot.plotX[i], plot.plotY[i], kCircleRadius, fb.foreground());
}

void LabelPlot(platform::Console& console, const PlotState& plot, std::string_view title,
               std::string_view units, XAxisTitle xAxis) {
  PrintAt(console, 3, 79 - static_cast<int>(title.size()), title);
  // Each number ends in one blank, so the digit before it falls in column 23.
  const int yRows[] = {22, 16, 10, 4};
  // Decade 1 is the lowest, on row 22, and each higher one stands six rows further up. A text of 4
  // characters starts in column 21, which puts its closing blank in column 24.
  for (int k = 4; k >= 1; --k) {
    std::string text = keltra::FormatNumber(plot.yDecades[k]);
    PrintAt(console, yRows[k - 1], 24 - (Length(text) - 1), text);
  }
  const int xColumns[] = {24, 37, 50, 63};
  for (int k = 1; k <= 4; ++k)
    PrintAt(console, 23, xColumns[k - 1], keltra::FormatNumber(plot.xDecades[k]));
  // The last number starts one column further left for each extra digit, to stay within the
  // screen: a logarithm of 2 gives column 76, and 3 gives column 75.
  int last = 78 - static_cast<int>(std::floor(Log10(plot.xDecades[5])));
  PrintAt(console, 23, last, keltra::FormatNumber(plot.xDecades[5]));
  LabelPlotTitles(console, title, units, xAxis);
}

void LabelPlotTitles(platform::Console& console, std::string_view title, std::string_view units,
                     XAxisTitle xAxis) {
  PrintAt(console, 3, 79 - static_cast<int>(title.size()), title);
  std::string xTitle = "ELECTRODE SPACING (a)";
  if (xAxis == XAxisTitle::kSpacingOrDepth) xTitle += ", OR DEPTH,";
  xTitle += " IN ";
  xTitle += units;
  PrintAt(console, 25, 35, xTitle);
  // Written one letter to a row: the 11 letters of the first word fill rows 5 to 15, and the 5
  // characters of the unit rows 18 to 22.
  const std::string_view resistivity = "RESISTIVITY", ohmMetres = "OHM|M";
  for (std::size_t i = 0; i < resistivity.size(); ++i)
    PrintAt(console, 5 + static_cast<int>(i), 17, resistivity.substr(i, 1));
  for (std::size_t i = 0; i < ohmMetres.size(); ++i)
    PrintAt(console, 18 + static_cast<int>(i), 17, ohmMetres.substr(i, 1));
}

void PlotFieldCurve(platform::Console& console, PlotState& plot, const keltra::Sounding& sounding,
                    DisplayType displayType, std::string_view units, bool& modeTestFailed) {
  try {
    OpenPlotScreen(console, displayType);
  } catch (const platform::MachineError& e) {
    // Only the code for a mode the display lacks is absorbed; any other error goes on to the
    // caller.
    if (e.code() != platform::errc::kIllegalFunctionCall) throw;
    modeTestFailed = true;  // the plot goes on, on whatever screen there is
  }
  platform::Framebuffer& fb = console.screen().framebuffer();
  // The arrays hold kMaxPoints points after an unused element 0, so the clamp keeps every index
  // below inside them.
  const int n = std::clamp<int>(sounding.pointCount, 0, keltra::kMaxPoints);
  const keltra::PointArray& a = sounding.spacings;
  const keltra::PointArray& rho = sounding.resistivities;
  kelsub::ChooseAxisDecades(plot.xDecades, plot.yDecades, a, rho, n);
  if (!AxesInRange(plot)) return CurveBeyondTheAxes(console, plot);
  kelsub::DrawLogGrid(fb, plot.xDecades, plot.yDecades);

  plot.pointCount = static_cast<std::int16_t>(n);
  plot.plotted.fill(false);
  // Spacings 10, 20, 15, 30 give a line from point 1 to 2 and from 3 to 4, but none from 2 to 3. A
  // point left out breaks the curve on both sides, because its flag stays false.
  for (int i = 1; i <= n; ++i) {
    // Written as a negated test so that NaN, which fails every comparison, is left out too.
    if (!(a[i] > 0 && rho[i] > 0)) continue;  // no place on log axes: left out, the plot goes on
    plot.plotX[i] = Log10(a[i]);
    plot.plotY[i] = Log10(rho[i]);
    plot.plotted[i] = true;
    // A spacing that does not increase starts a new segment of the curve.
    if (i > 1 && plot.plotted[i - 1] && a[i - 1] < a[i])
      fb.line(plot.plotX[i - 1], plot.plotY[i - 1], plot.plotX[i], plot.plotY[i], fb.foreground());
  }
  DrawPointCircles(fb, plot);

  PrintAt(console, 2, 28, "o--o--o");
  PrintAt(console, 3, 26,
          sounding.kind == keltra::SoundingKind::kDigitized ? "DIGITIZED CURVE" : "FIELD CURVE");
  LabelPlot(console, plot, sounding.title, units);
}

void PlotInterpretation(platform::Console& console, PlotState& plot,
                        const InterpretationPlotData& data, std::string_view title,
                        DisplayType displayType, std::string_view units) {
  // Unlike the field curve, this plot does not catch a failed mode change; the error leaves
  // through the caller.
  OpenPlotScreen(console, displayType);
  platform::Framebuffer& fb = console.screen().framebuffer();
  const std::uint8_t ink = fb.foreground();
  // The layer count serves as the point count too: the spacings, both curves and the model are all
  // read at 1..m.
  const int m = std::clamp<int>(data.model.layerCount, 0, keltra::kMaxPoints);
  kelsub::ChooseAxisDecades(plot.xDecades, plot.yDecades, data.digitizedSpacings,
                            data.calculatedCurve, m);
  if (!AxesInRange(plot)) return CurveBeyondTheAxes(console, plot);
  kelsub::DrawLogGrid(fb, plot.xDecades, plot.yDecades);

  plot.pointCount = static_cast<std::int16_t>(m);
  plot.plotted.fill(false);
  for (int i = 1; i <= m; ++i) {
    plot.plotX[i] = Log10(data.digitizedSpacings[i]);
    plot.plotY[i] = Log10(data.calculatedCurve[i]);
    plot.plotted[i] = true;
    if (i > 1) fb.line(plot.plotX[i - 1], plot.plotY[i - 1], plot.plotX[i], plot.plotY[i], ink);
  }
  // DrawPointCircles would not do here: plotY holds the calculated curve, while the circles take
  // their heights from the digitized copy.
  for (int i = 1; i <= m; ++i)
    fb.circle(plot.plotX[i], Log10(data.digitizedCopy[i]), kCircleRadius, ink);

  if (m >= 1) {
    const keltra::PointArray& d = data.model.layerDepths;
    const keltra::PointArray& rho = data.model.layerResistivities;
    // The first layer begins at the surface, and depth zero has no logarithm, so its step starts
    // one decade left of its own depth.
    float x = Log10(d[1] / 10.0f), y = Log10(rho[1]);
    auto lineTo = [&](float nx, float ny) {
      fb.line(x, y, nx, ny, ink);
      x = nx;
      y = ny;
    };
    lineTo(Log10(d[1]), y);
    // With depths 5 and 20 and resistivities 100 and 30, the line runs at 100 from 0.5 to 5, drops
    // to 30 at depth 5, then runs on to 20.
    for (int k = 2; k <= m; ++k) {
      lineTo(Log10(d[k - 1]), Log10(rho[k]));
      lineTo(Log10(d[k]), Log10(rho[k]));
    }
  }

  PrintAt(console, 2, 28, "o  o  o");
  PrintAt(console, 2, 43, " ---------");
  PrintAt(console, 3, 26, "DIGITIZED");
  PrintAt(console, 3, 43, "CALCULATED");
  LabelPlot(console, plot, title, units, XAxisTitle::kSpacingOrDepth);
}

void PlotFieldCurve(Keltra& k) {
  bool modeMissing = false;  // the plot is drawn whatever screen there is; nothing more to do
  PlotFieldCurve(k.console(), k.plot, k.sounding, k.state.displayType, k.state.units, modeMissing);
}

void PlotInterpretation(Keltra& k) {
  // The order must follow the fields of InterpretationPlotData: the first three are arrays of one
  // type, so a swap would still compile. They are references into the records, not copies.
  PlotInterpretation(k.console(), k.plot,
                     {k.sounding.digitizedSpacings, k.interpretation.digitizedCopy,
                      k.interpretation.calculatedCurve, k.model},
                     k.sounding.title, k.state.displayType, k.state.units);
}

// The x-axis title defaults to spacing alone, so this overload suits the field curve and not the
// interpretation plot.
void LabelPlotTitles(Keltra& k) { LabelPlotTitles(k.console(), k.sounding.title, k.state.units); }

}  // namespace keltra
