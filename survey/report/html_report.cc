#include "survey/report/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "survey/report/report_plots.h"
#include "survey/report/svg_text.h"

namespace survey {

namespace {

// Half an A4 page of 273 mm within its margins holds one panel; plots keep their proportions.
// Printed, the section keeps about its size on the screen (its lettering stays readable) and
// the pseudosection follows it, on the next page when it does not fit under it.
constexpr char kStyle[] = R"(
:root { color: #000; background: #fff; }
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; font-size: 14px;
       line-height: 1.35; margin: 24px auto; max-width: 960px; padding: 0 16px; }
h1 { font-size: 24px; margin: 0 0 8px; }
h2 { font-size: 18px; margin: 24px 0 8px; border-bottom: 1px solid #000; }
h3 { font-size: 15px; margin: 0 0 4px; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: 2px 16px; margin: 0; }
dl.facts dt { font-weight: bold; }
dl.facts dd { margin: 0; }
figure { margin: 8px 0 16px; }
figcaption { font-size: 12px; margin-top: 4px; }
svg { display: block; max-width: 100%; height: auto; }
p.note { font-style: italic; }
table { border-collapse: collapse; width: 100%; font-size: 12px; }
th, td { border: 1px solid #777; padding: 3px 5px; vertical-align: top; text-align: left; }
th { background: #e8e8e8; }
td.number { text-align: right; white-space: nowrap; }
td.model { font-size: 11px; width: 40%; }
td.status-cell { min-width: 9em; }
tr { break-inside: avoid; }
.status { font-weight: bold; }
.status-check .status::before { content: "\26A0  "; }
.status-failed .status::before { content: "\2716  "; }
tr.status-check td.status-cell { background: #f0f0f0; }
tr.status-failed td.status-cell { background: #d8d8d8; }
.panel { border-top: 2px solid #000; padding: 8px 0 12px; }
.panel p { margin: 2px 0 6px; }
.panel .failure { border: 2px dashed #000; padding: 24px; text-align: center; }
@page { size: A4; margin: 12mm; }
@media print {
  body { margin: 0; max-width: none; padding: 0; font-size: 10pt; }
  h2, h3 { break-after: avoid; }
  figure { break-inside: avoid; }
  .soundings { break-after: page; }
  .panel { box-sizing: border-box; height: 136mm; overflow: hidden; break-inside: avoid;
           padding: 3mm 0 0; }
  .panels > h2 { display: none; }
  .panel:nth-of-type(2n) { break-after: page; }
  /* The plot takes what the heading and the message leave of the half page, shrinking with
     its proportions under a long message rather than running past the page's half. */
  .panel { display: flex; flex-direction: column; }
  .panel svg { flex: 1 1 0; min-height: 0; width: 100%; max-height: 112mm; }
  .figures svg { max-height: 190mm; width: auto; }
}
)";

std::string Html(std::string_view text) { return XmlText(text); }

std::string Fixed3(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

std::string Optional(const std::optional<double>& value) { return value ? Fixed3(*value) : "-"; }

std::string StatusClass(Status status) { return "status-" + std::string(StatusText(status)); }

// "12.3", or "12.3 (10.1-15.0)" with its range; a side the search could not bound is written
// as its limit with "<=" or ">=".
std::string WithRange(const LayerValues& layer, const std::string& name, double value,
                      const std::optional<double>& low, const std::optional<double>& high) {
  std::string text = Significant(value);
  // A value a prior held or drew is marked.
  if (std::find(layer.priors.begin(), layer.priors.end(), name) != layer.priors.end())
    text += "<sup class=\"prior\" title=\"carried a prior\">&#9660;prior</sup>";
  if (!low || !high) return text;
  return text + " (" + (IsUnbounded(layer, name + "_min") ? "&#8804;" : "") + Significant(*low) +
         "&#8211;" + (IsUnbounded(layer, name + "_max") ? "&#8805;" : "") + Significant(*high) +
         ")";
}

std::string ModelCell(const ReportSounding& s) {
  if (s.layers.empty()) return "-";
  std::string out;
  for (std::size_t i = 0; i < s.layers.size(); ++i) {
    const LayerValues& l = s.layers[i];
    if (i) out += "; ";
    out += "<span class=\"layer\">" +
           WithRange(l, "resistivity", l.resistivity, l.resistivityMin, l.resistivityMax) +
           " ohm-m ";
    out += l.bottom
               ? "to " + WithRange(l, "bottom", *l.bottom, l.bottomMin, l.bottomMax) + " " + s.unit
               : std::string("below");
    out += "</span>";
  }
  return out;
}

std::string Header(const SurveyReport& r) {
  int ok = 0, check = 0, failed = 0;
  for (const ReportSounding& s : r.soundings)
    (s.status == Status::kOk ? ok : s.status == Status::kCheck ? check : failed)++;
  std::string out = "<header>\n<h1>" + Html(r.title) + "</h1>\n<dl class=\"facts\">\n";
  out += "<dt>Survey area</dt><dd>" + Html(r.area) + "</dd>\n";
  out += "<dt>Date of the report</dt><dd>" + Html(r.date) + "</dd>\n";
  out += "<dt>Soundings</dt><dd>" + std::to_string(r.soundings.size()) + ": " + std::to_string(ok) +
         " ok, " + std::to_string(check) + " check, " + std::to_string(failed) + " failed</dd>\n";
  out += "<dt>Models</dt><dd>" + Html(r.methodNote) + "</dd>\n";
  return out + "</dl>\n</header>\n";
}

std::string Figures(const SurveyReport& r) {
  std::string out = "<section class=\"figures\">\n<h2>Resistivity section</h2>\n";
  if (!r.sectionSvg.empty()) out += "<figure class=\"section\">\n" + r.sectionSvg + "</figure>\n";
  if (!r.sectionNote.empty()) out += "<p class=\"note\">" + Html(r.sectionNote) + "</p>\n";
  const std::string pseudo = PseudosectionSvg(r);
  out += "<h2>Measured pseudosection</h2>\n";
  if (pseudo.empty()) {
    out += "<p class=\"note\">No sounding has points to show.</p>\n";
  } else {
    // Soundings the positions file does not place have no column: named, not lost unsaid.
    std::string unplaced;
    if (r.positioned)
      for (const ReportSounding& s : r.soundings)
        if (HasPlot(s) && !s.distance) unplaced += (unplaced.empty() ? "" : ", ") + Html(s.number);
    out += "<figure class=\"pseudosection\">\n" + pseudo +
           "<figcaption>Apparent resistivity as measured, by spacing (down) along the line, " +
           (r.sectionSvg.empty() ? "coloured from the least to the greatest measured."
                                 : "on the section's colour scale.") +
           (unplaced.empty() ? ""
                             : " Not drawn, as the positions file does not place them: sounding " +
                                   unplaced + ".") +
           "</figcaption>\n</figure>\n";
  }
  return out + "</section>\n";
}

std::string Table(const SurveyReport& r) {
  std::string out =
      "<section class=\"soundings\">\n<h2>Soundings</h2>\n<table>\n<thead><tr><th>Sounding</th>"
      "<th>Title</th><th>Points</th><th>Layers</th><th>Misfit, filter (%)</th><th>Misfit, "
      "exact (%)</th><th>Status</th><th>Model: resistivity (ohm-m) to the layer's bottom "
      "depth, ranges in brackets (&#8804; or &#8805;: as far as the search "
      "went)</th></tr></thead>\n<tbody>\n";
  for (const ReportSounding& s : r.soundings) {
    out += "<tr class=\"" + StatusClass(s.status) + "\"><td>" + Html(s.number) + "</td><td>" +
           Html(s.title) + "</td><td class=\"number\">" +
           (s.points ? std::to_string(*s.points) : "-") + "</td><td class=\"number\">" +
           (s.layers.empty() ? "-" : std::to_string(s.layers.size())) +
           "</td><td class=\"number\">" + Optional(s.rmsPercent) + "</td><td class=\"number\">" +
           Optional(s.exactRmsPercent) + "</td><td class=\"status-cell\"><span class=\"status\">" +
           std::string(StatusText(s.status)) + "</span>" +
           (s.message.empty() ? "" : "<br>" + Html(s.message)) + "</td><td class=\"model\">" +
           ModelCell(s) + "</td></tr>\n";
  }
  return out + "</tbody>\n</table>\n</section>\n";
}

std::string Panel(const ReportSounding& s) {
  std::string out = "<article class=\"panel " + StatusClass(s.status) + "\" id=\"sounding-" +
                    Html(s.number) + "\">\n<h3>Sounding " + Html(s.number) + ": " +
                    Html(s.title.empty() ? s.file : s.title) + "</h3>\n";
  out += "<p><span class=\"status\">" + std::string(StatusText(s.status)) + "</span>" +
         (s.message.empty() ? "" : ": " + Html(s.message)) + " &#8212; " + Html(s.file);
  if (!s.method.empty()) out += ", " + Html(s.method) + " method";
  if (s.rmsPercent) out += ", misfit " + Fixed3(*s.rmsPercent) + " % through the filter";
  if (s.exactRmsPercent)
    out += std::string(s.rmsPercent ? ", " : ", misfit ") + Fixed3(*s.exactRmsPercent) + " % exact";
  out += "</p>\n";
  if (HasPlot(s))
    out += SoundingPlotSvg(s);
  else
    out += "<div class=\"failure\">No points to plot: " +
           Html(s.message.empty() ? "the sounding could not be read" : s.message) + "</div>\n";
  return out + "</article>\n";
}

}  // namespace

std::string Significant(double value, int digits) {
  if (!std::isfinite(value)) return "?";
  char text[48];
  const int decimals =
      value == 0
          ? 0
          : std::max(0, digits - 1 - static_cast<int>(std::floor(std::log10(std::abs(value)))));
  std::snprintf(text, sizeof text, "%.*f", std::min(decimals, 12), value);
  return text;
}

std::string HtmlReport(const SurveyReport& r) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
      "'unsafe-inline'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      Html(r.title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  out += Header(r) + Figures(r) + Table(r);
  out += "<section class=\"panels\">\n<h2>The soundings one by one</h2>\n";
  for (const ReportSounding& s : r.soundings) out += Panel(s);
  return out + "</section>\n</body>\n</html>\n";
}

}  // namespace survey
