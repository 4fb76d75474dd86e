/*
 * Builds a survey's report as HTML text, either as one page or as a main page and numbered panel
 * pages handed to a callback. Header, Figures, Table and Panel each return a finished fragment,
 * which the public functions put between PageStart and kPageEnd. Up to kPanelsPerPage panels stay
 * on the main page; more than that move to pages of their own, and the table's links follow the
 * same numbering. The survey's texts go through Html on their way into the markup, while the SVG
 * drawings go in as they are. WriteHtmlReportPages empties the soundings' curves as it goes, so
 * its report cannot be drawn a second time.
 */
#include "survey/report/html_report.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "keltra/few_layer_fit.h"
#include "survey/files/output_guard.h"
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
svg, img.section { display: block; max-width: 100%; height: auto; }
p.note { font-style: italic; }
table { border-collapse: collapse; width: 100%; font-size: 12px; }
th, td { border: 1px solid #777; padding: 3px 5px; vertical-align: top; text-align: left; }
th { background: #e8e8e8; }
td.number { text-align: right; white-space: nowrap; }
td.status-cell { white-space: nowrap; }
table.layers { width: auto; font-size: 11px; margin: 4px 0; }
table.layers th, table.layers td { padding: 1px 4px; }
.panel .body { display: flex; gap: 12px; align-items: flex-start; }
.panel .body > svg { flex: 1 1 62%; min-width: 0; }
.panel .body > .model { flex: 0 1 38%; }
.panel .blocks { display: flex; flex-wrap: wrap; gap: 0 6px; align-items: flex-start; }
.panel p, .panel .failure { overflow-wrap: anywhere; }
td { overflow-wrap: break-word; }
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
  .soundings { break-before: page; break-after: page; }
  .panel { box-sizing: border-box; height: 136mm; overflow: hidden; break-inside: avoid;
           padding: 3mm 0 0; }
  .panels > h2 { display: none; }
  .panel:nth-of-type(2n) { break-after: page; }
  /* The plot takes what the heading and the message leave of the half page, shrinking with
     its proportions under a long message rather than running past the page's half. */
  .panel { display: flex; flex-direction: column; }
  .panel .body { flex: 1 1 0; min-height: 0; }
  .panel .body > svg { flex: 0 1 auto; height: 100%; width: auto; max-width: 64%;
                       max-height: 112mm; }
  table.layers { font-size: 7pt; line-height: 1.15; margin: 0; }
  .panel .model p.note { font-size: 7pt; }
  .figures svg { max-height: 190mm; width: auto; }
}
)";

// The result is put both between tags and inside quoted attribute values, such as the panels' ids,
// so it has to suit both places.
std::string Html(std::string_view text) { return XmlText(text); }

// The few-layer fit's search limits: a value there is only as far as the search went.
constexpr double kMostResistivity = keltra::kMaxResistivity * (1 - 1e-6),
                 kLeastResistivity = keltra::kMinResistivity * (1 + 1e-6);

// Three decimals whatever the size of the value: 2.71828 gives "2.718" and 4.5 gives "4.500".
std::string Fixed3(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// An absent figure becomes a dash, so that it is told apart from a real 0.000.
std::string Optional(const std::optional<double>& value) { return value ? Fixed3(*value) : "-"; }

// The style sheet selects on status-check and status-failed, so the words StatusText returns have
// to keep matching those names.
std::string StatusClass(Status status) { return "status-" + std::string(StatusText(status)); }

// "12.3", or "12.3 (10.1-15.0)" with its range; a side the search could not bound is written
// as its limit with "<=" or ">=".
std::string WithRange(const LayerValues& layer, const std::string& name, double value,
                      const std::optional<double>& low, const std::optional<double>& high) {
  // `name` is the key into the layer's lists: a prior is looked up by it plain, an unbounded side
  // with _min or _max added. The result is markup with entities in it, so callers must not pass it
  // through Html again.
  std::string text = Significant(value);
  // A value a prior held or drew is marked.
  if (std::find(layer.priors.begin(), layer.priors.end(), name) != layer.priors.end())
    text += "<sup class=\"prior\" title=\"carried a prior\">&#9660;prior</sup>";
  // A range with one side missing is not shown at all; the value then stands without brackets.
  if (!low || !high) return text;
  return text + " (" + (IsUnbounded(layer, name + "_min") ? "&#8804;" : "") + Significant(*low) +
         "&#8211;" + (IsUnbounded(layer, name + "_max") ? "&#8805;" : "") + Significant(*high) +
         ")";
}

// A resistivity the fit did not resolve is told as the one bound it has ("&#8805;583"), or as the
// fit's limit it reached; a resolved one with its range.
std::string ResistivityText(const LayerValues& l) {
  // One open side is told by the bound opposite to it: open upwards, only the minimum says
  // something. With both sides open neither bound does, so the value itself is given with a
  // remark. A layer open on one side but without the opposite bound falls through to the tests of
  // the limits.
  const bool openLow = IsUnbounded(l, "resistivity_min"),
             openHigh = IsUnbounded(l, "resistivity_max");
  if (openHigh && !openLow && l.resistivityMin) return "&#8805;" + Significant(*l.resistivityMin);
  if (openLow && !openHigh && l.resistivityMax) return "&#8804;" + Significant(*l.resistivityMax);
  if (openLow && openHigh) return Significant(l.resistivity) + " (not resolved)";
  // A value within a millionth of the search's limit is taken as having reached it, so that a
  // small rounding does not hide the fact. Its range is then not shown.
  if (l.resistivity >= kMostResistivity) return "&#8805;" + Significant(l.resistivity);
  if (l.resistivity <= kLeastResistivity) return "&#8804;" + Significant(l.resistivity);
  return WithRange(l, "resistivity", l.resistivity, l.resistivityMin, l.resistivityMax);
}

// The model as a table: each layer's resistivity, thickness and depth to its bottom, with ranges
// (a thickness's with its top held where it was fitted). A long model (a smooth one's layer for
// each digitized point) is set in blocks side by side, so that it stays within its half page.
std::string LayerTable(const ReportSounding& s) {
  // A sounding without a model gives an empty text, by which Panel knows to leave out the model's
  // column.
  if (s.layers.empty()) return "";
  // With 23 rows to a block, a model of 45 layers makes two blocks, of 23 and 22 rows.
  constexpr std::size_t kRowsPerBlock = 23;
  const std::string head =
      "<table class=\"layers\">\n<thead><tr><th>Layer</th><th>Resistivity"
      "</th><th>Thickness</th><th>Bottom</th></tr></thead>\n<tbody>\n";
  std::string out = "<div class=\"blocks\">\n" + head;
  // The fitted depth of the current layer's top: 0 for the first layer, then the bottom of the
  // layer before.
  double top = 0;
  for (std::size_t i = 0; i < s.layers.size(); ++i) {
    // The first block's head is already written, hence the test of i. A new block is opened only
    // when a row follows, so no block is left empty.
    if (i > 0 && i % kRowsPerBlock == 0) out += "</tbody>\n</table>\n" + head;
    const LayerValues& l = s.layers[i];
    // These stand for the layer that has no bottom: an infinite thickness and a dash for the
    // depth.
    std::string thickness = "&#8734;", bottom = "&#8212;";
    if (l.bottom) {
      // The thickness's range is the bottom's range less the fitted top. With the top at 4 and the
      // bottom at 10 (8 to 13), the thickness is 6 (4 to 9). Marks of priors and open sides are
      // therefore looked up under "bottom" for both columns.
      const std::optional<double> low =
          l.bottomMin ? std::optional<double>(*l.bottomMin - top) : std::nullopt;
      const std::optional<double> high =
          l.bottomMax ? std::optional<double>(*l.bottomMax - top) : std::nullopt;
      thickness = WithRange(l, "bottom", *l.bottom - top, low, high);
      bottom = WithRange(l, "bottom", *l.bottom, l.bottomMin, l.bottomMax);
      // Moved on only after both columns are made, as the thickness above still needs the old top.
      top = *l.bottom;
    }
    out += "<tr><td class=\"number\">" + std::to_string(i + 1) + "</td><td class=\"number\">" +
           ResistivityText(l) + "</td><td class=\"number\">" + thickness +
           "</td><td class=\"number\">" + bottom + "</td></tr>\n";
  }
  // Looking at the lower sides is enough, because WithRange shows a range only when it has both.
  const bool ranges = std::any_of(s.layers.begin(), s.layers.end(), [](const LayerValues& l) {
    return l.resistivityMin || l.bottomMin;
  });
  out +=
      "</tbody>\n</table>\n</div>\n<p class=\"note\">Resistivity in ohm-m, thickness and depth "
      "to the bottom in " +
      Html(s.unit) + ".";
  if (ranges)
    out +=
        " Ranges in brackets (&#8804; or &#8805;: as far as the search went); a thickness's "
        "with the layer's top held where it was fitted.";
  return out + "</p>\n";
}

// Where the resistivity first differs threefold from the top layer's, the first strong contrast;
// none when it never does.
std::optional<double> FirstStrongContrast(const std::vector<LayerValues>& layers) {
  // Each layer is compared with the top layer, not with its neighbour. Resistivities of 100, 200
  // and 350 give ratios of 2 and 3.5, so the answer is the second layer's bottom, although no two
  // neighbours differ threefold. A fall counts as a rise does: from 100 to 30 the ratio is 0.3,
  // below 1/3.
  constexpr double kStrong = 3;
  double top = 0;
  // Written as i + 1 < size because size() - 1 would wrap round for an empty model. A model of no
  // layers or of one has no contrast.
  for (std::size_t i = 0; i + 1 < layers.size(); ++i) {
    if (!layers[i].bottom) break;
    top = *layers[i].bottom;
    const double ratio = layers[i + 1].resistivity / layers[0].resistivity;
    if (ratio >= kStrong || ratio <= 1 / kStrong) return top;
  }
  return std::nullopt;
}

std::string Header(const SurveyReport& r) {
  int ok = 0, check = 0, failed = 0, stale = 0;
  for (const ReportSounding& s : r.soundings) {
    (s.status == Status::kOk ? ok : s.status == Status::kCheck ? check : failed)++;
    // Stale soundings are counted beside the three statuses, not as a fourth one, so ok, check and
    // failed still add up to the number of soundings.
    stale += s.stale ? 1 : 0;
  }
  std::string out = "<header>\n<h1>" + Html(r.title) + "</h1>\n<dl class=\"facts\">\n";
  out += "<dt>Survey area</dt><dd>" + Html(r.area) + "</dd>\n";
  out += "<dt>Date of the report</dt><dd>" + Html(r.date) + "</dd>\n";
  out += "<dt>Soundings</dt><dd>" + std::to_string(r.soundings.size()) + ": " + std::to_string(ok) +
         " ok, " + std::to_string(check) + " check, " + std::to_string(failed) + " failed" +
         (stale > 0 ? "; " + std::to_string(stale) + (stale == 1 ? " sounding's" : " soundings'") +
                          " figures in the JSON are stale (marked check)"
                    : "") +
         "</dd>\n";
  out += "<dt>Models</dt><dd>" + Html(r.methodNote) + "</dd>\n";
  return out + "</dl>\n</header>\n";
}

std::string Figures(const SurveyReport& r) {
  std::string out = "<section class=\"figures\">\n<h2>Resistivity section</h2>\n";
  // Put in unescaped, being markup already. When it holds a picture as data, the page must have
  // been started with `pictures` set, or the page's policy keeps the browser from showing it.
  if (!r.sectionSvg.empty()) out += "<figure class=\"section\">\n" + r.sectionSvg + "</figure>\n";
  if (!r.sectionNote.empty()) out += "<p class=\"note\">" + Html(r.sectionNote) + "</p>\n";
  const std::string pseudo = PseudosectionSvg(r);
  out += "<h2>Measured pseudosection</h2>\n";
  if (pseudo.empty()) {
    out += "<p class=\"note\">No sounding has points to show.</p>\n";
  } else {
    // Soundings the positions file does not place have no column: named, not lost unsaid.
    std::string unplaced;
    // Without positions a missing distance is no reason to name a sounding, so the list is made
    // only when they were given. It stays empty when each sounding with a plot has its place, and
    // the caption then says nothing of it.
    if (r.positioned)
      for (const ReportSounding& s : r.soundings)
        if (HasPlot(s) && !s.distance) unplaced += (unplaced.empty() ? "" : ", ") + Html(s.number);
    out += "<figure class=\"pseudosection\">\n" + pseudo +
           "<figcaption>Apparent resistivity as measured, by spacing (down) along the line, " +
           (r.rangeGiven ? "on the colour scale of --range, which the section shares."
                         : "on its own colour scale, from the least to the greatest reading (the "
                           "section's scale is its models').") +
           (unplaced.empty() ? ""
                             : " Not drawn, as the positions file does not place them: sounding " +
                                   unplaced + ".") +
           "</figcaption>\n</figure>\n";
  }
  return out + "</section>\n";
}

// Where each sounding's panel is: the page's file name ("" for this page), or none.
using PanelPlaces = std::vector<std::optional<std::string>>;

// A file name as a link's path: what is not a letter, digit or one of -._~ percent-encoded.
std::string UrlPath(const std::string& name) {
  // Works byte by byte, so a character of several bytes becomes several codes: an é in UTF-8 gives
  // %C3%A9. A slash is encoded too, so `name` has to be a bare file name and not a path with
  // directories.
  std::string out;
  for (const char ch : name) {
    // Without the cast, a byte above 127 could be negative, which isalnum does not allow and which
    // %02X would print with more than two digits.
    const auto byte = static_cast<unsigned char>(ch);
    if (std::isalnum(byte) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
      out += ch;
    } else {
      // Room for the percent sign, two hexadecimal digits and the closing zero.
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", byte);
      out += code;
    }
  }
  return out;
}

// The number is percent-encoded in the link but not in the panel's id; a browser decodes the
// fragment when it looks for the id.
std::string PanelLink(const ReportSounding& s, const std::string& page) {
  return "<a href=\"" + Html(UrlPath(page)) + "#sounding-" + Html(UrlPath(s.number)) + "\">" +
         Html(s.number) + "</a>";
}

std::string Table(const SurveyReport& r, const PanelPlaces& places) {
  std::string out =
      "<section class=\"soundings\">\n<h2>Soundings</h2>\n<table>\n<thead><tr><th>Sounding</th>"
      "<th>Title</th><th>Array</th><th>Points</th><th>Layers</th><th>Misfit, filter (%)</th>"
      "<th>Misfit, exact (%)</th><th>First strong contrast</th><th>Status</th></tr></thead>\n"
      "<tbody>\n";
  // `places` either runs parallel to r.soundings or is empty, as HtmlReport passes it. The test of
  // its size covers the empty case, in which no number is linked.
  for (std::size_t i = 0; i < r.soundings.size(); ++i) {
    const ReportSounding& s = r.soundings[i];
    const std::optional<double> contrast = FirstStrongContrast(s.layers);
    // A panel on a page of its own is linked; one on this page is found below.
    const std::string number = i < places.size() && places[i] && !places[i]->empty()
                                   ? PanelLink(s, *places[i])
                                   : Html(s.number);
    out += "<tr class=\"" + StatusClass(s.status) + "\"><td>" + number + "</td><td>" +
           Html(s.title) + "</td><td>" + Html(s.array.empty() ? "-" : s.array) +
           "</td><td class=\"number\">" + (s.points ? std::to_string(*s.points) : "-") +
           "</td><td class=\"number\">" +
           (s.layers.empty() ? "-" : std::to_string(s.layers.size())) +
           "</td><td class=\"number\">" + Optional(s.rmsPercent) + "</td><td class=\"number\">" +
           Optional(s.exactRmsPercent) + "</td><td class=\"number\">" +
           (contrast ? Significant(*contrast) + " " + Html(s.unit) : "-") +
           "</td><td class=\"status-cell\"><span class=\"status\">" +
           std::string(StatusText(s.status)) + "</span>" + (s.stale ? " (stale)" : "") +
           "</td></tr>\n";
  }
  return out +
         "</tbody>\n</table>\n<p class=\"note\">The first strong contrast: the depth where "
         "the resistivity first differs threefold from the top layer's. Each sounding's "
         "model, its ranges and what its status says are in its panel.</p>\n</section>\n";
}

// A coordinate as its file gives it: every digit a surveyed position carries.
std::string Coordinate(double value) {
  // Ten significant digits, with trailing zeros dropped: 512345.250 is written "512345.25".
  // Significant would round such a number by its own count of digits.
  if (!std::isfinite(value)) return "?";
  char text[48];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string Panel(const ReportSounding& s) {
  // The id is what PanelLink's links point to, so the two have to change together. A sounding
  // without a title is headed by its file name instead.
  std::string out = "<article class=\"panel " + StatusClass(s.status) + "\" id=\"sounding-" +
                    Html(s.number) + "\">\n<h3>Sounding " + Html(s.number) + ": " +
                    Html(s.title.empty() ? s.file : s.title) + "</h3>\n";
  out += "<p><span class=\"status\">" + std::string(StatusText(s.status)) + "</span>" +
         (s.message.empty() ? "" : ": " + Html(s.message)) + "</p>\n<p>" + Html(s.file);
  // From here on each fact brings its own separator in front, so that a missing one leaves no
  // stray punctuation behind.
  if (!s.array.empty()) out += ", " + Html(s.array) + " array";
  if (!s.dataDate.empty()) out += ", measured " + Html(s.dataDate);
  if (s.distance) out += ", at " + Significant(*s.distance) + " m along the line";
  if (s.x || s.y) {
    out += ", at";
    if (s.x) out += " x " + Coordinate(*s.x);
    if (s.y) out += std::string(s.x ? "," : "") + " y " + Coordinate(*s.y);
  }
  if (s.elevation) out += ", elevation " + Coordinate(*s.elevation);
  if (!s.method.empty()) out += "; " + Html(s.method) + " method";
  if (!s.options.empty()) out += " (" + Html(s.options) + ")";
  if (s.rmsPercent) out += "; misfit " + Fixed3(*s.rmsPercent) + " % through the filter";
  // With both misfits the text reads like "misfit 1.200 % through the filter, 1.500 % exact"; with
  // the exact one alone, the word "misfit" moves to it.
  if (s.exactRmsPercent)
    out += std::string(s.rmsPercent ? ", " : "; misfit ") + Fixed3(*s.exactRmsPercent) + " % exact";
  out += "</p>\n<div class=\"body\">\n";
  // Without a plot the panel keeps its place and its box says why, in stock words when the
  // sounding has no message.
  if (HasPlot(s))
    out += SoundingPlotSvg(s);
  else
    out += "<div class=\"failure\">No points to plot: " +
           Html(s.message.empty() ? "the sounding could not be read" : s.message) + "</div>\n";
  const std::string layers = LayerTable(s);
  if (!layers.empty()) out += "<div class=\"model\">\n" + layers + "</div>\n";
  return out + "</div>\n</article>\n";
}

}  // namespace

// Writes `value` to `digits` significant digits, without an exponent. The floor of the logarithm
// is the place of the first digit: with 3 digits, 12.34 has place 1 and gets 3 - 1 - 1 = 1
// decimal, "12.3", while 0.0456 has place -2 and gets 4, "0.0456". The decimals stop at 0, so
// 12345 keeps all its whole digits.
std::string Significant(double value, int digits) {
  if (!std::isfinite(value)) return "?";
  char text[48];
  // Zero has no logarithm to take a place from, so it is set apart and written "0".
  const int decimals =
      value == 0
          ? 0
          : std::max(0, digits - 1 - static_cast<int>(std::floor(std::log10(std::abs(value)))));
  // More than 12 decimals are not written, so 1e-15 comes out as zeros only.
  std::snprintf(text, sizeof text, "%.*f", std::min(decimals, 12), value);
  return text;
}

namespace {

// The page's start; `pictures`: it holds a picture inline as data, which its policy then allows
// (data only: still nothing from outside).
std::string PageStart(const std::string& title, bool pictures = false, bool panelPage = false) {
  // The policy refuses whatever it does not name, and 'unsafe-inline' is there for the style
  // element below, which a browser would otherwise ignore. The charset stands ahead of the title,
  // whose text may go beyond ASCII. kPanelPageMark is put in panel pages only, kHtmlMarkMeta in
  // all.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n" +
         std::string(panelPage ? std::string(kPanelPageMark) + "\n" : "") +
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
         "'unsafe-inline'" +
         std::string(pictures ? "; img-src data:" : "") +
         "\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n" +
         std::string(kHtmlMarkMeta) + "\n<title>" + Html(title) + "</title>\n<style>" + kStyle +
         "</style>\n</head>\n<body>\n";
}

// Closes the body and html elements that PageStart leaves open.
constexpr char kPageEnd[] = "</body>\n</html>\n";

// The soundings that get a panel, in the report's order.
std::vector<std::size_t> PanelSoundings(const SurveyReport& r, Panels panels) {
  // Holds indices into r.soundings. A sounding's position in this list, not in the report, decides
  // which panel page it falls on.
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < r.soundings.size(); ++i)
    if (HasPanel(r.soundings[i], panels)) chosen.push_back(i);
  return chosen;
}

// One of the two openings is empty in each case, and both run on into the same ending: "No
// sounding has a panel" or "Only the 3 of 40 soundings that are check or failed have a panel".
std::string PanelsNote(Panels panels, std::size_t shown, std::size_t all) {
  if (panels == Panels::kAll) return "";
  return "<p class=\"note\">" + std::string(panels == Panels::kNone ? "No sounding has" : "") +
         (panels == Panels::kCheck
              ? "Only the " + std::to_string(shown) + " of " + std::to_string(all) +
                    " soundings that are check or failed have"
              : "") +
         " a panel (--panels " + (panels == Panels::kNone ? "none" : "check") + ").</p>\n";
}

// The soundings' curves, which only their panels draw, let go.
void ForgetCurves(ReportSounding& s) {
  // Swapping with an empty vector gives the memory back, whereas clear() would keep it reserved.
  for (auto* curve : {&s.fieldPoints, &s.digitized, &s.exactResponse, &s.filterCurve, &s.residuals})
    std::vector<CurvePoint>().swap(*curve);
}

}  // namespace

// With kCheck the test is for anything but ok, so failed soundings have a panel too.
bool HasPanel(const ReportSounding& s, Panels panels) {
  return panels == Panels::kAll || (panels == Panels::kCheck && s.status != Status::kOk);
}

// Sets all panels on the one page, however many there are, and leaves the report's curves as they
// were.
std::string HtmlReport(const SurveyReport& r) {
  std::string out = PageStart(r.title, r.sectionIsPicture) + Header(r) + Figures(r) + Table(r, {});
  out += "<section class=\"panels\">\n<h2>The soundings one by one</h2>\n";
  for (const ReportSounding& s : r.soundings) out += Panel(s);
  return out + "</section>\n" + kPageEnd;
}

// The main page counts as page 0 and the number written is one higher, so page 1 of "report.html"
// is "report-2.html". A name without a dot just gets the number at its end.
std::string PanelPageName(const std::string& mainName, std::size_t page) {
  const std::size_t dot = mainName.rfind('.');
  const std::string stem = dot == std::string::npos ? mainName : mainName.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : mainName.substr(dot);
  return stem + "-" + std::to_string(page + 1) + extension;
}

// 0 means that the panels go on the main page, not that there are none. The division rounds up,
// and as it is reached only with more than kPanelsPerPage panels, the count is never 1.
std::size_t PanelPageCount(const SurveyReport& r, Panels panels) {
  const std::size_t chosen = PanelSoundings(r, panels).size();
  return chosen <= kPanelsPerPage ? 0 : (chosen + kPanelsPerPage - 1) / kPanelsPerPage;
}

// Writes the main page first and then the panel pages in order, each one built and handed to
// `write` before the next is begun, so that the text of one page at a time is held. Afterwards the
// curves of all soundings are gone from `r`; anything else that draws them has to run before this.
void WriteHtmlReportPages(SurveyReport& r, Panels panels, const std::string& mainName,
                          const std::function<void(const std::string&, const std::string&)>& write,
                          const std::function<void(std::size_t, std::size_t)>& progress) {
  const std::vector<std::size_t> chosen = PanelSoundings(r, panels);
  const std::size_t pages = PanelPageCount(r, panels);
  PanelPlaces places(r.soundings.size());
  // Soundings without a panel keep an empty place and so get no link. With kPanelsPerPage = n, the
  // first n chosen go to page 1, the next n to page 2.
  for (std::size_t k = 0; k < chosen.size(); ++k)
    places[chosen[k]] = pages == 0 ? "" : PanelPageName(mainName, 1 + k / kPanelsPerPage);

  std::string main =
      PageStart(r.title, r.sectionIsPicture) + Header(r) + Figures(r) + Table(r, places);
  main += PanelsNote(panels, chosen.size(), r.soundings.size());
  // When no sounding is chosen, neither branch runs and PanelsNote's sentence is all that stands
  // here.
  if (pages == 0 && !chosen.empty()) {
    main += "<section class=\"panels\">\n<h2>The soundings one by one</h2>\n";
    for (const std::size_t i : chosen) main += Panel(r.soundings[i]);
    main += "</section>\n";
  } else if (pages > 0) {
    main += "<section class=\"pages\">\n<h2>The soundings one by one</h2>\n<ul>\n";
    for (std::size_t p = 0; p < pages; ++p) {
      // `last` is the last sounding on the page itself, unlike `end` in the loop below, which is
      // one past it. Each page holds at least one sounding, so the subtraction cannot wrap round.
      const std::size_t first = p * kPanelsPerPage,
                        last = std::min(chosen.size(), first + kPanelsPerPage) - 1;
      main += "<li><a href=\"" + Html(UrlPath(PanelPageName(mainName, 1 + p))) + "\">Soundings " +
              Html(r.soundings[chosen[first]].number) + " to " +
              Html(r.soundings[chosen[last]].number) + "</a></li>\n";
    }
    main += "</ul>\n</section>\n";
  }
  main += kPageEnd;
  write(mainName, main);
  // Gives back the main page's text before the panel pages are built.
  std::string().swap(main);
  // Has to wait until the main page is made, since its own panels and figures are drawn from the
  // soundings. With panel pages, the curves still needed there are kept for now.
  for (std::size_t i = 0; i < r.soundings.size(); ++i)
    if (pages == 0 || !places[i]) ForgetCurves(r.soundings[i]);
  // Without panel pages the loop below does not run, so the end is reported here; with nothing
  // chosen this is 0 of 0.
  if (progress && pages == 0) progress(chosen.size(), chosen.size());

  for (std::size_t p = 0; p < pages; ++p) {
    const std::size_t first = p * kPanelsPerPage,
                      end = std::min(chosen.size(), first + kPanelsPerPage);
    std::string page = PageStart(r.title + " - soundings " + r.soundings[chosen[first]].number +
                                     " to " + r.soundings[chosen[end - 1]].number,
                                 false, true);
    // This page's own number is p + 1, so the previous one is p and the next p + 2. The first page
    // has no previous link and the last no next one.
    page += "<nav><a href=\"" + Html(UrlPath(mainName)) + "\">" + Html(r.title) + "</a>";
    if (p > 0)
      page += " &#183; <a href=\"" + Html(UrlPath(PanelPageName(mainName, p))) + "\">previous</a>";
    if (p + 1 < pages)
      page += " &#183; <a href=\"" + Html(UrlPath(PanelPageName(mainName, p + 2))) + "\">next</a>";
    page += "</nav>\n<section class=\"panels\">\n<h2>Soundings " +
            Html(r.soundings[chosen[first]].number) + " to " +
            Html(r.soundings[chosen[end - 1]].number) + "</h2>\n";
    for (std::size_t k = first; k < end; ++k) page += Panel(r.soundings[chosen[k]]);
    page += "</section>\n" + std::string(kPageEnd);
    write(PanelPageName(mainName, 1 + p), page);
    // Only now that the page is written are its curves no longer needed.
    for (std::size_t k = first; k < end; ++k) ForgetCurves(r.soundings[chosen[k]]);
    // Progress counts soundings, not pages, and its last call reports all the chosen ones as done.
    if (progress) progress(end, chosen.size());
  }
}

}  // namespace survey
