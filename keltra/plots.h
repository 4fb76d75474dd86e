#pragma once

#include <string_view>

#include "keltra/detail/sounding.h"
#include "keltra/plot_state.h"
#include "keltra/program.h"

namespace platform {
class Console;
class Framebuffer;
}  // namespace platform

namespace keltra {

// The log-log plots: the field curve of the current sounding, and the interpretation (digitized
// curve, calculated curve and the layered model's staircase). A plot draws and returns at once,
// leaving the graphics screen showing; its caller asks its questions on row 1 and later returns
// to text with TextScreen.

/// Radius of a point's circle in decades of the x axis.
inline constexpr float kCircleRadius = 0.03f;

/// Clears the screen and switches to the graphics mode of the display type (kCga 640 x 200 two
/// colours, kEga 640 x 350 16 colours, any other 640 x 350 monochrome) with its viewport:
/// pixels (200, 45) to (630, 170) on the 200-line screen, (200, 45) to (630, 300) on the others.
/// The mode's default colours stay in force. A mode the display lacks throws MachineError 5.
void OpenPlotScreen(platform::Console& console, DisplayType displayType);

/// Circles of radius kCircleRadius at the plotted points 1..pointCount of the last plot.
void DrawPointCircles(platform::Framebuffer& framebuffer, const PlotState& plot);

/// What the x axis stands for: the spacing alone (the field curve), or the depth too (the
/// interpretation plot, which draws the model against the same axis).
enum class XAxisTitle { kSpacing, kSpacingOrDepth };

/// Writes the axis numbers (y decades right-aligned to column 23 on rows 4, 10, 16 and 22; x
/// decades on row 23), then everything LabelPlotTitles writes.
void LabelPlot(platform::Console& console, const PlotState& plot, std::string_view title,
               std::string_view units, XAxisTitle xAxis = XAxisTitle::kSpacing);
/// Writes the sounding title ending at column 78 of row 3, the x-axis title on row 25 from column
/// 35 and the y-axis title down column 17.
void LabelPlotTitles(platform::Console& console, std::string_view title, std::string_view units,
                     XAxisTitle xAxis = XAxisTitle::kSpacing);

/// The field-curve plot of `sounding` (points 1..pointCount of spacings and resistivities): the
/// grid, the curve joined point to point except where a spacing does not increase (a new segment
/// starts), a circle at every point, the legend and the labels. This plot probes the display: a
/// graphics mode that cannot be set sets `modeTestFailed` and the plot goes on, on whatever
/// screen there is. A point whose
/// spacing or resistivity is zero or negative is left out with its joining lines.
void PlotFieldCurve(platform::Console& console, PlotState& plot, const keltra::Sounding& sounding,
                    DisplayType displayType, std::string_view units, bool& modeTestFailed);

/// What the interpretation plot shows: the digitized spacings, the digitized curve as it was
/// before any smoothing, the curve calculated from the model, and the model.
struct InterpretationPlotData {
  const keltra::PointArray& digitizedSpacings;
  const keltra::PointArray& digitizedCopy;
  const keltra::PointArray& calculatedCurve;
  const keltra::LayeredModel& model;
};

/// The interpretation plot: decades from the calculated curve, the calculated curve as one line,
/// the digitized curve as circles, the model as a staircase (layer k a step at its resistivity from
/// the depth above it to its own; the first from a tenth of its depth), the legend and the labels.
/// Its inputs come from the interpretation and are positive; a value that is not throws
/// MachineError 5 for the error handler.
void PlotInterpretation(platform::Console& console, PlotState& plot,
                        const InterpretationPlotData& data, std::string_view title,
                        DisplayType displayType, std::string_view units);

// The plots as the screens call them, on the program's records.

/// The field-curve plot of the current sounding: a graphics mode that cannot be set is passed
/// over and the plot goes on.
void PlotFieldCurve(Keltra& keltra);
/// The interpretation plot of the current interpretation and model.
void PlotInterpretation(Keltra& keltra);
/// Rewrites the titles of the field-curve plot showing (after its unit may have changed).
void LabelPlotTitles(Keltra& keltra);

}  // namespace keltra
