#pragma once

// A survey's report as one self-contained HTML page: inline CSS and SVG only, no script, no
// external file, font or network access (a content security policy forbids any), laid out to
// print on A4 with one sounding's panel per half page.

#include <string>

#include "survey/report/report_contents.h"

namespace survey {

/// The page: the header (area, date, counts of ok / check / failed and stale, how the models were
/// made), the section with the measured pseudosection under it, the table of soundings one line
/// each, and a panel per sounding with its plot, layer table, status and message.
std::string HtmlReport(const SurveyReport& report);

/// A value with `digits` significant digits, written without an exponent ("1234", "0.0123").
std::string Significant(double value, int digits = 3);

}  // namespace survey
