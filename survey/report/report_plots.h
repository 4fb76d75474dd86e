#pragma once

// The pictures of the HTML report, each an inline SVG element with its size: a sounding's
// log-log plot with its residuals, and the measured pseudosection of the whole line.

#include <string>

#include "survey/report/report_contents.h"

namespace survey {

/// Whether a sounding has anything to plot (field points or a digitized curve).
bool HasPlot(const ReportSounding& sounding);

/// The sounding's plot: on log-log axes the field points (open circles), the digitized curve
/// (crosses on a dotted line), the model's exact response (solid), the filter's calculated curve
/// (dashed) and the model as steps of resistivity against depth (thick), its ranges as grey
/// bands; under it the residuals in per cent on the same spacing axis. A legend names each.
std::string SoundingPlotSvg(const ReportSounding& sounding);

/// Apparent resistivity by spacing (down, logarithmic) along the line, each measured point a
/// cell coloured on the pseudosection's own scale (`pseudoLogRhoLow` to `pseudoLogRhoHigh`), with
/// each sounding's number and mark at its place and the colour bar. Empty when no sounding has
/// points.
std::string PseudosectionSvg(const SurveyReport& report);

}  // namespace survey
