#pragma once

// A survey's report as one self-contained HTML page: inline CSS and SVG only, no script, no
// external file, font or network access (a content security policy forbids any), laid out to
// print on A4 with one sounding's panel per half page.

#include <functional>
#include <string>
#include <vector>

#include "survey/command_line.h"
#include "survey/report/report_contents.h"

namespace survey {

/// The page: the header (area, date, counts of ok / check / failed and stale, how the models were
/// made), the section with the measured pseudosection under it, the table of soundings one line
/// each, and a panel per sounding with its plot, layer table, status and message.
std::string HtmlReport(const SurveyReport& report);

/// The mark in the head of a page of panels, by which a later report knows its own pages.
inline constexpr char kPanelPageMark[] = "<meta name=\"keltra-survey-page\" content=\"panels\">";

/// The most panels on one page: a browser opens a page of so many at ease.
inline constexpr std::size_t kPanelsPerPage = 500;

/// The names of the report's pages beside `mainName` ("report.html"): "report-2.html",
/// "report-3.html" ... for its pages of panels 1, 2 ...
std::string PanelPageName(const std::string& mainName, std::size_t page);

/// How many pages of panels the report has beside its main page (0: its panels are on it).
std::size_t PanelPageCount(const SurveyReport& report, Panels panels);

/// The report as pages, each handed to `write` (its file name beside `mainName`, its text) as it
/// is made, so that no more than one page is held: the main page with the header, figures and
/// table, and the panels `panels` chooses on it, or, when they are more than kPanelsPerPage, on
/// pages of their own, linked from the table. The curves of each page's soundings are let go
/// once it is written. `progress` (when given) is told the panels written of all.
void WriteHtmlReportPages(SurveyReport& report, Panels panels, const std::string& mainName,
                          const std::function<void(const std::string&, const std::string&)>& write,
                          const std::function<void(std::size_t, std::size_t)>& progress = {});

/// Whether `panels` gives the sounding a panel.
bool HasPanel(const ReportSounding& sounding, Panels panels);

/// A value with `digits` significant digits, written without an exponent ("1234", "0.0123").
std::string Significant(double value, int digits = 3);

}  // namespace survey
