// The HTML report: what it gathers from a survey (against what interpret found), what it takes
// from the interpretation's JSON, the page's self-containment, its pictures, and the command's
// exit statuses. How the page looks in a browser is report_browser_test.sh's.

#include "survey/report/html_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "keltra/detail/contour_values.h"
#include "platform/scripted/scripted_machine.h"
#include "support/survey_fixture.h"
#include "survey/files/survey_directory.h"
#include "survey/interpret/interpretation_json.h"
#include "survey/interpret/json_report.h"
#include "survey/interpret_command.h"
#include "survey/report/report_gathering.h"
#include "survey/report/report_plots.h"
#include "survey/report/svg_text.h"
#include "survey/report_command.h"

namespace survey {
namespace {

namespace fs = std::filesystem;
using platform::ScriptedMachine;

TEST(ReportText, XmlTextEscapesAndIsValidUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"NORTH VALLEY 1", "NORTH VALLEY 1"},
      {"a<b & \"c\">", "a&lt;b &amp; &quot;c&quot;&gt;"},
      {"tab\there\x7f", "tab?here?"},
      {"Z\xc3\xbcrich 3\xc2\xb0", "Z\xc3\xbcrich 3\xc2\xb0"},  // UTF-8 stays
      {"Z\x81rich", "Z\xef\xbf\xbdrich"},                      // a byte that is no UTF-8: U+FFFD
  };
  for (const auto& [text, xml] : cases) EXPECT_EQ(XmlText(text), xml) << text;
}

TEST(ReportText, TicksFallOnRoundNumbers) {
  struct Case {
    double low, high;
    std::vector<double> ticks;
  };
  const Case logCases[] = {
      {1, 1000, {1, 10, 100, 1000}},
      {0.1, 10, {0.1, 0.2, 0.5, 1, 2, 5, 10}},  // two decades: the 2 and 5 too
      {10, 100, {10, 20, 50, 100}},
      {20, 40, {20, 30}},  // less than a decade: finer steps
  };
  for (const Case& c : logCases) EXPECT_EQ(PlotLogTicks(c.low, c.high), c.ticks) << c.low;
  const Case linearCases[] = {
      {-20, 210, {0, 50, 100, 150, 200}},
      {0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {-5, 5, {-4, -2, 0, 2, 4}},
  };
  for (const Case& c : linearCases) {
    const std::vector<double> ticks = LinearTicks(c.low, c.high, 5);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low;
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12);
  }
  const std::pair<double, std::string> labels[] = {
      {0.001, "0.001"}, {0.5, "0.5"},   {2000, "2000"}, {10000, "10000"},
      {1e6, "1000000"}, {1e8, "1e+08"}, {-0.0, "0"},    {150, "150"},
  };
  for (const auto& [value, label] : labels) EXPECT_EQ(TickLabel(value), label);
  EXPECT_EQ(Significant(1234.6), "1235");
  EXPECT_EQ(Significant(0.012345), "0.0123");
  EXPECT_EQ(Significant(99999), "99999");
}

TEST(ReportCommandLine, OptionsAndRefusals) {
  auto parse = [](std::vector<std::string_view> words) { return ParseCommandLine(words); };
  const CommandLine line = parse({"report", "area", "-o", "r.html", "--json", "i.json", "--title",
                                  "Line A", "--range", "1,1e4", "--positions", "p.csv"});
  ASSERT_EQ(line.action, CommandLine::Action::kReport);
  EXPECT_EQ(line.report.directory, "area");
  EXPECT_EQ(line.report.output, "r.html");
  EXPECT_EQ(line.report.jsonPath, "i.json");
  EXPECT_EQ(line.report.title, "Line A");
  EXPECT_EQ(line.report.positionsPath, "p.csv");
  EXPECT_EQ(parse({"report", "area", "-o", "r.html", "--contours", "c.dat"}).report.contoursPath,
            "c.dat");
  ASSERT_TRUE(line.report.range);
  EXPECT_EQ(*line.report.range, (std::pair<double, double>{1, 1e4}));
  EXPECT_EQ(line.report.panels, Panels::kAll);
  EXPECT_EQ(parse({"report", "area", "-o", "r.html", "--panels", "check"}).report.panels,
            Panels::kCheck);
  EXPECT_EQ(parse({"report", "area", "-o", "r.html", "--panels=none"}).report.panels,
            Panels::kNone);
  const std::vector<std::vector<std::string_view>> wrong = {
      {"report", "area"},                                   // no -o
      {"report", "area", "-o", "r.pdf"},                    // not HTML
      {"report", "-o", "r.html"},                           // no directory
      {"report", "area", "-o", "r.html", "--range", "10"},  // one value
      {"report", "area", "-o", "r.html", "--range", "100,10"},
      {"report", "area", "-o", "r.html", "--range", "0,10"},
      {"report", "area", "-o", "r.html", "--range", "1,x"},
      {"report", "area", "-o", "r.html", "--json", ""},
      {"report", "area", "-o", "r.html", "--panels", "some"},
      {"report", "area", "-o", "r.html", "--method", "blocky"},
  };
  for (const auto& words : wrong) EXPECT_THROW(parse(words), UsageError) << words.back();
}

// A survey of more panels than a browser opens at ease: the main page holds the header, figures
// and the table of all, its panels are on pages of their own, each linked from its row and the
// pages from one another; --panels check and none leave out the rest. Each page is handed on
// as it is made.
TEST(ReportPages, PanelsBeyondAPagesWorthGoOnPagesOfTheirOwn) {
  auto survey = [] {
    SurveyReport r;
    r.title = "Long line";
    for (int i = 1; i <= 1100; ++i) {
      ReportSounding s;
      s.number = std::to_string(i);
      s.file = "L" + s.number + ".FLD";
      s.status = i % 100 == 0 ? Status::kFailed : i % 10 == 0 ? Status::kCheck : Status::kOk;
      s.fieldPoints = {{1, 100}, {2, 90}};
      r.soundings.push_back(s);
    }
    return r;
  };
  auto panels = [](const std::string& page) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = page.find("<article class=\"panel", at)) != std::string::npos;
         ++at)
      ++count;
    return count;
  };
  std::vector<std::pair<std::string, std::string>> written;
  auto write = [&](const std::string& name, const std::string& page) {
    written.emplace_back(name, page);
  };

  SurveyReport all = survey();
  EXPECT_EQ(PanelPageCount(all, Panels::kAll), 3u);
  WriteHtmlReportPages(all, Panels::kAll, "line a#1.html", write);
  ASSERT_EQ(written.size(), 4u);
  EXPECT_EQ(written[0].first, "line a#1.html");
  EXPECT_EQ(written[1].first, "line a#1-2.html");
  EXPECT_EQ(written[3].first, "line a#1-4.html");
  const std::string& main = written[0].second;
  EXPECT_EQ(panels(main), 0u);
  EXPECT_NE(main.find("<a href=\"line%20a%231-3.html#sounding-501\">501</a>"), std::string::npos);
  EXPECT_NE(main.find("<a href=\"line%20a%231-4.html\">Soundings 1001 to 1100</a>"),
            std::string::npos);
  EXPECT_EQ(panels(written[1].second), 500u);
  EXPECT_EQ(panels(written[3].second), 100u);
  EXPECT_NE(written[2].second.find("id=\"sounding-1000\""), std::string::npos);
  EXPECT_NE(written[2].second.find("href=\"line%20a%231-2.html\">previous"), std::string::npos);
  EXPECT_NE(written[2].second.find("href=\"line%20a%231-4.html\">next"), std::string::npos);
  EXPECT_TRUE(all.soundings.back().fieldPoints.empty());  // let go once its page was written

  written.clear();
  SurveyReport check = survey();
  WriteHtmlReportPages(check, Panels::kCheck, "r.html", write);
  ASSERT_EQ(written.size(), 1u);  // 110 panels: on the main page
  EXPECT_EQ(panels(written[0].second), 110u);
  EXPECT_NE(written[0].second.find("Only the 110 of 1100 soundings"), std::string::npos);
  EXPECT_EQ(written[0].second.find("id=\"sounding-11\""), std::string::npos);

  written.clear();
  SurveyReport none = survey();
  WriteHtmlReportPages(none, Panels::kNone, "r.html", write);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(panels(written[0].second), 0u);
  EXPECT_NE(written[0].second.find("<td>1100</td>"), std::string::npos);  // the table is whole
}

TEST(InterpretationJson, ReadsEachSoundingWithItsRanges) {
  const std::vector<InterpretedSounding> read = ParseInterpretationJson(R"([
    {"file": "NORT1.FLD", "title": "NORTH VALLEY 1", "method": "blocky", "status": "ok",
     "message": "", "points": 19, "rms_percent": 0.5, "exact_rms_percent": 0.5, "extra": [1],
     "layers": [
       {"resistivity": 100, "resistivity_min": 95, "resistivity_max": 104,
        "bottom": 2, "bottom_min": 1.8, "bottom_max": 2.3},
       {"resistivity": 10, "resistivity_min": 9, "resistivity_max": 1000000,
        "bottom": null, "bottom_min": null, "bottom_max": null}]},
    {"file": "NORT4.FLD", "title": "", "method": "smooth", "status": "failed",
     "message": "reading: the file ends inside a point", "points": null, "rms_percent": null,
     "exact_rms_percent": null, "layers": []}
  ])");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].method, "blocky");
  EXPECT_EQ(read[0].points, 19);
  ASSERT_EQ(read[0].layers.size(), 2u);
  EXPECT_EQ(read[0].layers[0].bottomMax, 2.3);
  EXPECT_EQ(read[0].layers[1].resistivityMax, 1e6);
  EXPECT_FALSE(read[0].layers[1].bottom);
  EXPECT_EQ(read[1].status, "failed");
  EXPECT_FALSE(read[1].rmsPercent);
  EXPECT_TRUE(read[1].layers.empty());

  const std::pair<const char*, const char*> refused[] = {
      {"", "not JSON"},
      {"[{\"file\": \"A.FLD\",}]", "not JSON"},
      {"{\"file\": \"A.FLD\"}", "not an array"},
      {"[3]", "sounding 1 of the JSON: not an object"},
      {"[{\"title\": \"x\"}]", "no \"file\""},
      {"[{\"file\": 7}]", "\"file\" is not a text"},
      {"[{\"file\": \"A.FLD\", \"points\": 2.5}]", "\"points\" is not a count"},
      {"[{\"file\": \"A.FLD\", \"layers\": [{\"resistivity\": -4}]}]", "not positive"},
      {"[{\"file\": \"A.FLD\", \"layers\": [{\"bottom\": 4}]}]", "no \"resistivity\""},
      {"[{\"file\": \"A.FLD\", \"layers\": {}}]", "\"layers\" is not a list"},
      {"[{\"file\": \"A.FLD\", \"options\": [8]}]", "\"options\" is not an object"},
      {"[{\"file\": \"A.FLD\", \"options\": {\"layers\": \"many\"}}]", "neither \"auto\""},
      {"[{\"file\": \"A.FLD\", \"options\": {\"shift\": 0}}]", "\"shift\" is not positive"},
      {"[{\"file\": \"A.FLD\", \"options\": {\"metres\": 1}}]", "\"metres\" is not true"},
  };
  for (const auto& [text, why] : refused) {
    try {
      ParseInterpretationJson(text);
      ADD_FAILURE() << "took " << text;
    } catch (const InterpretationJsonError& e) {
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << text << ": " << e.what();
    }
  }
}

TEST(InterpretationJson, ReadsBackWhatInterpretWrites) {
  SoundingResult blocky;
  blocky.file = "NORT1.FLD";
  blocky.title = "NORTH VALLEY 1";
  blocky.method = Method::kBlocky;
  blocky.status = Status::kCheck;
  blocky.message = "look \"again\"";
  blocky.points = 17;
  blocky.layers = 2;
  blocky.rmsPercent = blocky.exactRmsPercent = 2.5;
  LayerValues top{100, 95, 104, 2, 1.8, 2.3, {}, {}}, bottom{10, 0.001, 11, {}, {}, {}, {}, {}};
  bottom.unbounded = {"resistivity_min"};
  blocky.layerValues = {top, bottom};
  SoundingResult failed;
  failed.file = "NORT4.FLD";
  failed.status = Status::kFailed;
  failed.message = "reading: the file ends inside a point";
  const SoundingResult results[] = {blocky, failed};

  InterpretCommand command;
  command.method = Method::kBlocky;
  command.layers = 3;
  command.options.shiftFactor = 0.3f;
  command.options.lastLayerRho = 100;
  command.metres = true;
  const std::vector<InterpretedSounding> read =
      ParseInterpretationJson(FormatJson(results, command));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].file, "NORT1.FLD");
  EXPECT_EQ(read[0].method, "blocky");
  EXPECT_EQ(read[0].status, "check");
  EXPECT_EQ(read[0].message, blocky.message);
  EXPECT_EQ(read[0].points, 17);
  EXPECT_EQ(read[0].exactRmsPercent, 2.5);
  ASSERT_EQ(read[0].layers.size(), 2u);
  EXPECT_EQ(read[0].layers[0].bottomMax, 2.3);
  EXPECT_EQ(read[0].layers[1].resistivityMin, 0.001);
  EXPECT_FALSE(read[0].layers[1].bottom);
  EXPECT_EQ(read[0].layers[1].unbounded, std::vector<std::string>{"resistivity_min"});
  EXPECT_EQ(read[1].status, "failed");
  EXPECT_EQ(read[1].message, failed.message);
  EXPECT_FALSE(read[1].rmsPercent);
  // The run's options, as typed (0.3, not the float's 0.30000001...), for every sounding.
  const InterpretedOptions options{"3", 8.0, 0.3, 100.0, true, {}};
  EXPECT_EQ(read[0].options, options);
  EXPECT_EQ(read[1].options, options);
  const std::vector<InterpretedSounding> smooth =
      ParseInterpretationJson(FormatJson(results, InterpretCommand{}));
  EXPECT_EQ(smooth[0].options, (InterpretedOptions{"", 8.0, {}, {}, false, {}}));
}

// Interpret's own JSON of a survey far beyond the 11 000 soundings that once were refused is
// read back as it streams; what interpret cannot write is refused for what it is, however
// little or much of it there is, and for the sounding it stands in.
TEST(InterpretationJson, AnyOfInterpretsOwnIsReadBackAndWhatItCannotWriteRefused) {
  SoundingResult one;
  one.file = "NORT1.FLD";
  one.title = "NORTH VALLEY";
  one.method = Method::kBlocky;
  one.status = Status::kOk;
  one.points = 19;
  one.layers = 3;
  one.rmsPercent = one.exactRmsPercent = 1.25;
  one.layerValues = {{100, 95, 104, 2, 1.8, 2.3, {}, {}},
                     {10, 9, 11, 12, 10, 14, {}, {}},
                     {500, 300, 1e6, {}, {}, {}, {"resistivity_max"}, {}}};
  const std::vector<SoundingResult> survey(20000, one);
  const fs::path file =
      fs::temp_directory_path() / ("keltra-json-test-" + std::to_string(getpid()) + ".json");
  platform::ScriptedMachine::writeHostFile(file, FormatJson(survey, InterpretCommand{}));
  const std::vector<InterpretedSounding> read = ReadInterpretationJson(file.string());
  fs::remove(file);
  ASSERT_EQ(read.size(), survey.size());
  EXPECT_EQ(read.back().layers.size(), 3u);
  EXPECT_EQ(read.back().layers[2].resistivityMax, 1e6);

  auto repeated = [](const std::string& piece, std::size_t times, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += (i ? separator : "") + piece;
    return text;
  };
  const std::string layer = R"({"resistivity": 10, "bottom": 1})";
  const std::pair<std::string, std::string> refused[] = {
      {R"([{"file": "A.FLD", "options": {"layers": 4294967299}}])", "neither \"auto\" nor a count"},
      {R"([{"file": "A.FLD", "points": 4294967299}])", "(A.FLD): \"points\" is not a count"},
      {R"([{"file": "A.FLD", "rms_percent": 1e400}])",
       "sounding 1 of the JSON (A.FLD): \"rms_percent\" is 1e400, beyond any number"},
      {R"([{"file": "A.FLD", "title": "a", "title": "b"}])", "\"title\" twice in one object"},
      {R"([{"file": "A.FLD"}, {"file": "B\u001b.FLD"}])",
       "sounding 2 of the JSON (B\x1b.FLD): \"file\" is no name of a sounding file"},
      {R"([{"file": "A.FLD", "message": ")" + std::string(501, 'm') + R"("}])",
       "a message longer than 500 characters"},
      {R"([{"file": "A.FLD", "title": ")" + std::string(77, 't') + R"("}])", "a title longer"},
      {R"([{"file": "A.FLD", "status": "fine"}])", "\"status\" is none of"},
      {R"([{"file": "A.FLD", "layers": [)" + repeated(layer, 46, ",") + "]}]",
       "more than 45 layers, more than a LYR file holds"},
      {R"([{"file": "A.FLD", "layers": [{"resistivity": 10, "bottom": 5},
          {"resistivity": 10, "bottom": 3}, {"resistivity": 10}]}])",
       "the depths do not increase: layer 2's bottom 3.0 is not below 5.0"},
      {R"([{"file": "A.FLD", "layers": [{"resistivity": 10}, {"resistivity": 10}]}])",
       "layer 1 has no \"bottom\""},
      {R"([{"file": "A.FLD", "method": "blocky", "layers": [{"resistivity": 2e6}]}])",
       "resistivity is beyond the limits of the fit (0.001 to 1000000.0)"},
      {R"([{"file": "A.FLD", "layers": [{"resistivity": 1e-300}]}])", "beyond the limits"},
      {R"([{"file": "A.FLD", "layers": [{"resistivity": 10, "resistivity_min": 20}]}])",
       "outside its own range"},
      {R"([{"file": "A.FLD", "layers": [{"resistivity": 10, "unbounded": ["top"]}]}])",
       "\"unbounded\" names \"top\", no end of a range"},
      {"[{\"file\": \"A.FLD\", \"extra\": " + std::string(40, '[') + std::string(40, ']') + "}]",
       "nested deeper than interpret writes"},
      // Small objects by the hundred thousand, a few bytes each: not what interpret writes.
      {"[" + repeated(R"({"file":"A.FLD"})", 200000, ",") + "]",
       "more soundings than interpret writes in"},
  };
  for (const auto& [text, why] : refused) {
    try {
      ParseInterpretationJson(text);
      ADD_FAILURE() << "took " << text.substr(0, 100);
    } catch (const InterpretationJsonError& e) {
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos)
          << text.substr(0, 100) << ": " << e.what();
    }
  }
}

// The fixture's survey, interpreted as `interpret` does it (its LYR files saved).
class ReportTest : public ::testing::Test {
 protected:
  ReportTest() {
    // Other test runs on the machine may be in the same test at the same time.
    root = fs::temp_directory_path() /
           ("keltra-report-test-" + std::to_string(getpid()) + "-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    survey_fixture::WriteSurvey(area());
    InterpretCommand command;
    command.directory = area().string();
    command.jobs = 1;
    std::ostringstream out, err;
    RunInterpret(command, out, err, false);
    const SurveyFiles files(area());
    for (const SoundingFile& s : FindSoundings(files, "NORTHVAL")) {
      InterpretCommand dry = command;
      dry.dryRun = true;
      interpreted.push_back(InterpretSoundingFile(files, s, dry));
    }
    inputs.date = "2026-12-31";
    inputs.contours = keltra::PresetContourValues();
  }
  ~ReportTest() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path area() const { return root / "NORTHVAL"; }
  SurveyReport Gather() {
    const SurveyFiles files(area());
    messages.clear();
    return GatherReport(files, "NORTHVAL", inputs, messages);
  }

  fs::path root;
  std::vector<SoundingResult> interpreted;  // what interpret finds, in order of sounding number
  ReportInputs inputs;
  std::vector<std::string> messages;
};

TEST_F(ReportTest, FromTheFilesItFindsWhatInterpretFound) {
  const SurveyReport report = Gather();
  ASSERT_EQ(report.soundings.size(), interpreted.size());
  for (std::size_t i = 0; i < interpreted.size(); ++i) {
    const ReportSounding& r = report.soundings[i];
    const SoundingResult& expected = interpreted[i];
    SCOPED_TRACE(expected.file);
    EXPECT_EQ(r.file, expected.file);
    EXPECT_EQ(r.status, expected.status) << r.message;
    if (expected.status == Status::kFailed) {
      EXPECT_EQ(r.message, expected.message);  // the same words as interpret's row
      continue;
    }
    EXPECT_EQ(r.title, expected.title);
    EXPECT_EQ(r.points, expected.points);
    EXPECT_EQ(static_cast<int>(r.layers.size()), expected.layers);
    // The model comes back from its LYR file, rounded as written: the misfits agree closely.
    ASSERT_TRUE(r.rmsPercent && r.exactRmsPercent);
    EXPECT_NEAR(*r.rmsPercent, expected.rmsPercent, 0.01);
    EXPECT_NEAR(*r.exactRmsPercent, expected.exactRmsPercent, 0.01);
    EXPECT_EQ(r.filterCurve.size(), r.digitized.size());
    EXPECT_FALSE(r.exactResponse.empty());
    EXPECT_EQ(r.residuals.size(),
              r.fieldPoints.empty() ? r.digitized.size() : r.fieldPoints.size());
  }
  EXPECT_EQ(report.soundings[1].file, "NORT2.DGT");  // a digitized sounding: no field points
  EXPECT_TRUE(report.soundings[1].fieldPoints.empty());
  EXPECT_EQ(report.soundings.back().unit, "ft");
  EXPECT_EQ(report.soundings.front().unit, "m");
  EXPECT_FALSE(report.sectionSvg.empty());
  EXPECT_FALSE(report.sectionSvg.starts_with("<?xml"));
}

TEST_F(ReportTest, TheBlockyMethodsOwnJsonAndLyrFilesGiveItsDepthRangesOnTheSection) {
  InterpretCommand blocky;
  blocky.directory = area().string();
  blocky.jobs = 1;
  blocky.method = Method::kBlocky;
  blocky.jsonPath = (root / "blocky.json").string();
  std::ostringstream out, err;
  RunInterpret(blocky, out, err, false);
  inputs.jsonName = "blocky.json";
  inputs.interpreted = ParseInterpretationJson(ScriptedMachine::readHostFile(blocky.jsonPath));
  const SurveyReport report = Gather();
  // Every interface of the soundings fitted has its bar: 2 + 1 + 2 (NORT1, NORT10, NORT12B)
  // and those of the others that fitted.
  std::size_t interfaces = 0;
  for (const InterpretedSounding& s : *inputs.interpreted)
    for (const LayerValues& l : s.layers) interfaces += l.bottomMin && l.bottomMax ? 1 : 0;
  ASSERT_GE(interfaces, 5u);
  std::size_t bars = 0;
  const std::string& svg = report.sectionSvg;
  for (std::size_t at = svg.find("<g class=\"depth-ranges\""); at != std::string::npos;
       at = svg.find("<g class=\"depth-ranges\"", at + 1)) {
    const std::size_t end = svg.find("</g>", at);
    for (std::size_t line = svg.find("<line", at); line < end; line = svg.find("<line", line + 1))
      ++bars;
  }
  EXPECT_EQ(bars, 6 * interfaces);  // each bar a line and its two ends, white under black
  // The LYR files are the JSON's models (their thin parts beside the interfaces merged again).
  for (const ReportSounding& r : report.soundings)
    EXPECT_EQ(r.message.find("holds another model"), std::string::npos) << r.file << r.message;
  // Without the JSON, the LYR files' layers are the fit's, each whole.
  inputs.interpreted.reset();
  const SurveyReport fromFiles = Gather();
  ASSERT_EQ(fromFiles.soundings.size(), report.soundings.size());
  for (std::size_t i = 0; i < report.soundings.size(); ++i) {
    const std::vector<LayerValues>& fitted = report.soundings[i].layers;
    const std::vector<LayerValues>& read = fromFiles.soundings[i].layers;
    ASSERT_EQ(read.size(), fitted.size()) << report.soundings[i].file;
    for (std::size_t k = 0; k + 1 < fitted.size(); ++k)
      EXPECT_NEAR(*read[k].bottom / *fitted[k].bottom, 1, 1e-6) << report.soundings[i].file << k;
  }
}

TEST_F(ReportTest, TheJsonGivesMethodStatusAndRanges) {
  inputs.jsonName = "blocky.json";
  inputs.interpreted = ParseInterpretationJson(R"([
    {"file": "NORT1.FLD", "title": "NORTH VALLEY 1", "method": "blocky", "status": "check",
     "message": "look again", "points": 19, "rms_percent": 1.5, "exact_rms_percent": 1.5,
     "layers": [{"resistivity": 100, "resistivity_min": 90, "resistivity_max": 110,
                 "bottom": 2, "bottom_min": 1.5, "bottom_max": 2.5},
                {"resistivity": 10, "resistivity_min": 9, "resistivity_max": 11,
                 "bottom": null, "bottom_min": null, "bottom_max": null,
                 "unbounded": ["resistivity_max"]}],
     "options": {"layers": "auto", "layers_per_cycle": 8, "shift": null, "bottom": null,
                 "metres": false}},
    {"file": "NORT10.FLD", "title": "", "method": "blocky", "status": "failed",
     "message": "the fit failed", "points": 19, "layers": [],
     "options": {"layers": "auto", "layers_per_cycle": 8, "metres": false}},
    {"file": "NORT77.FLD", "title": "gone", "method": "blocky", "status": "ok", "message": "",
     "points": 10, "rms_percent": 1, "exact_rms_percent": 1, "layers": [],
     "options": {"layers": "auto", "layers_per_cycle": 8, "metres": false}}
  ])");
  const SurveyReport report = Gather();
  ASSERT_EQ(report.soundings.size(), interpreted.size() + 1);
  const ReportSounding& one = report.soundings.front();
  EXPECT_EQ(one.method, "blocky");
  // The JSON's model is not the one NORT1.LYR holds, which the section draws: the panel says
  // so.
  EXPECT_EQ(one.status, Status::kCheck);
  // Nor does the JSON's misfit of 1.5 % hold for its model against the field points: the page
  // tells the misfit of the residuals it draws, and why the sounding is to be checked.
  EXPECT_TRUE(one.stale);
  EXPECT_TRUE(one.message.starts_with("stale figures: the residuals give an exact misfit of "))
      << one.message;
  EXPECT_NE(one.message.find("blocky.json tells 1.500 %: interpret the survey again; look again; "
                             "NORT1.LYR holds another model than the JSON's (interpret was run "
                             "again since?): shown here is the JSON's, in the section the file's"),
            std::string::npos)
      << one.message;
  ASSERT_EQ(one.layers.size(), 2u);  // the JSON's model, not the LYR file's 19 layers
  EXPECT_EQ(one.layers[0].bottomMin, 1.5);
  EXPECT_TRUE(one.filterCurve.empty());  // no filter curve for a few-layer model
  EXPECT_FALSE(one.rmsPercent);          // nor a filter's misfit: the JSON's is the exact one
  ASSERT_TRUE(one.exactRmsPercent);
  EXPECT_GT(*one.exactRmsPercent, 10);
  EXPECT_FALSE(one.exactResponse.empty());
  // The soundings the JSON does not name are judged from their files; the one it names that is
  // not there is failed, and said so.
  EXPECT_EQ(report.soundings[2].status, Status::kCheck);
  // One that failed in the JSON's run still has the LYR file of an earlier one, which is drawn.
  const ReportSounding& ten = report.soundings[5];
  ASSERT_EQ(ten.file, "NORT10.FLD");
  EXPECT_EQ(ten.status, Status::kFailed);
  EXPECT_EQ(ten.message,
            "the fit failed; NORT10.LYR, drawn here and in the section, is from an earlier run");
  EXPECT_FALSE(ten.layers.empty());
  const ReportSounding& gone = report.soundings.back();
  EXPECT_EQ(gone.status, Status::kFailed);
  EXPECT_NE(gone.message.find("not in the directory"), std::string::npos);
  // The section's notes on units and on NORT1's model, and the missing file.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[1].find("no depth ranges for NORT1.LYR"), std::string::npos) << messages[1];
  EXPECT_EQ(messages[2], "blocky.json names NORT77.FLD, which is not in the directory");
  EXPECT_EQ(report.methodNote,
            "from blocky.json: blocky method for 3 soundings (layer count chosen for each "
            "sounding, started from the smooth model of 8 layers a decade and depth shift "
            "searched, bottom resistivity free)");

  // The panel's layer table: each value with its range; the half-space's resistivity, whose
  // range is open upwards, as the one bound it has.
  const std::string html = HtmlReport(report);
  const std::size_t panel = html.find("<article class=\"panel status-check\" id=\"sounding-1\"");
  ASSERT_NE(panel, std::string::npos);
  const std::string one1 = html.substr(panel, html.find("</article>", panel) - panel);
  EXPECT_NE(one1.find("<tr><td class=\"number\">1</td><td class=\"number\">100 "
                      "(90.0&#8211;110)</td><td class=\"number\">2.00 (1.50&#8211;2.50)</td>"
                      "<td class=\"number\">2.00 (1.50&#8211;2.50)</td></tr>"),
            std::string::npos)
      << one1;
  EXPECT_NE(one1.find("<tr><td class=\"number\">2</td><td class=\"number\">&#8805;9.00</td>"
                      "<td class=\"number\">&#8734;</td>"),
            std::string::npos)
      << one1;
  EXPECT_NE(one1.find("NORT1.FLD, Wenner array; blocky method (layer count chosen for each "
                      "sounding, started from the smooth model"),
            std::string::npos)
      << one1;
  // The summary table: one line a sounding, its figures and status, its model in its panel.
  const std::size_t table = html.find("<section class=\"soundings\">");
  const std::string rows = html.substr(table, html.find("</section>", table) - table);
  EXPECT_EQ(rows.find("ohm-m"), std::string::npos);
  EXPECT_EQ(rows.find("look again"), std::string::npos);
  const std::regex row("<tr class=\"status-");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(rows.begin(), rows.end(), row), std::sregex_iterator()),
      static_cast<long>(report.soundings.size()));
  EXPECT_NE(rows.find("<td>1</td><td>NORTH VALLEY 1</td><td>Wenner</td><td class=\"number\">19"
                      "</td><td class=\"number\">2</td><td class=\"number\">-</td>"),
            std::string::npos)
      << rows;
  // The first strong contrast: from 100 to 10 ohm-m at 2 m.
  EXPECT_NE(rows.find("<td class=\"number\">2.00 m</td><td class=\"status-cell\"><span "
                      "class=\"status\">check</span> (stale)</td>"),
            std::string::npos)
      << rows;
}

TEST_F(ReportTest, ALineModelsHeaderNamesItsTieAndItsPriorsAreMarked) {
  inputs.jsonName = "line.json";
  inputs.interpreted = ParseInterpretationJson(R"([
    {"file": "NORT1.FLD", "method": "line", "status": "ok", "points": 19, "rms_percent": 1.5,
     "exact_rms_percent": 1.5, "doi_m": 40, "ranges": "linearised",
     "layers": [{"resistivity": 100, "resistivity_min": 90, "resistivity_max": 110,
                 "bottom": 2, "bottom_min": 1.5, "bottom_max": 2.5, "priors": ["bottom"]},
                {"resistivity": 10, "resistivity_min": 9, "resistivity_max": 11}],
     "options": {"layers": 2, "layers_per_cycle": 8, "metres": false, "lateral": 1.5}}
  ])");
  const SurveyReport report = Gather();
  EXPECT_NE(report.methodNote.find("line method for 1 sounding (2 layers, the soundings fitted "
                                   "together from their blocky fits, each value tied to its "
                                   "neighbours' within a factor 1.5 (lateral)"),
            std::string::npos)
      << report.methodNote;
  EXPECT_FALSE(report.soundings.front().rmsPercent);  // the exact misfit only, as blocky's
  const std::string html = HtmlReport(report);
  EXPECT_NE(html.find("2.00<sup class=\"prior\""), std::string::npos);
  EXPECT_EQ(html.find("100<sup class=\"prior\""), std::string::npos);  // its resistivity had none
}

TEST_F(ReportTest, AJsonOfTheModelsOnTheDiskIsTakenAsTheirs) {
  // interpret --method blocky writes the LYR files and the JSON together: each panel's model is
  // its file's (a two-layer fit's split half-space and the feet sounding included), and the
  // section has each interface's range.
  InterpretCommand command;
  command.directory = area().string();
  command.method = Method::kBlocky;
  command.jobs = 1;
  command.jsonPath = (root / "blocky.json").string();
  std::ostringstream out, err;
  RunInterpret(command, out, err, false);
  inputs.jsonName = "blocky.json";
  inputs.interpreted = ParseInterpretationJson(ScriptedMachine::readHostFile(command.jsonPath));
  const SurveyReport report = Gather();
  int twoLayers = 0;
  for (const ReportSounding& s : report.soundings) {
    SCOPED_TRACE(s.file);
    EXPECT_EQ(s.message.find("another model"), std::string::npos) << s.message;
    EXPECT_EQ(s.method, "blocky");
    twoLayers += s.layers.size() == 2;
  }
  EXPECT_GE(twoLayers, 1);  // NORT10: its LYR file holds three layers
  for (const std::string& m : messages)
    EXPECT_EQ(m.find("no depth ranges"), std::string::npos) << m;
  EXPECT_NE(report.sectionSvg.find("depth-ranges"), std::string::npos);
}

TEST_F(ReportTest, ThePageNeedsNothingFromOutside) {
  const std::string html = HtmlReport(Gather());
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link", "<img"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  // The one address is the SVG namespace, which names and loads nothing.
  const std::regex address("(https?|ftp)://[^\"]*");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), address);
       it != std::sregex_iterator(); ++it)
    EXPECT_EQ(it->str(), "http://www.w3.org/2000/svg");
  EXPECT_NE(html.find("Content-Security-Policy\" content=\"default-src 'none'"), std::string::npos);
  // Every picture has its size and its coordinates.
  const std::regex svg("<svg [^>]*>");
  int pictures = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), svg); it != std::sregex_iterator();
       ++it, ++pictures) {
    EXPECT_TRUE(std::regex_search(it->str(), std::regex("width=\"[1-9]"))) << it->str();
    EXPECT_TRUE(std::regex_search(it->str(), std::regex("height=\"[1-9]"))) << it->str();
    EXPECT_NE(it->str().find("viewBox=\""), std::string::npos) << it->str();
  }
  EXPECT_GT(pictures, 0);
  // A panel per sounding; the failed ones say why.
  const std::regex panel("<article class=\"panel status-(ok|check|failed)\"");
  EXPECT_EQ(
      std::distance(std::sregex_iterator(html.begin(), html.end(), panel), std::sregex_iterator()),
      7);
  ASSERT_EQ(interpreted[3].file, "NORT4.FLD");  // ends inside a point: nothing to plot
  EXPECT_NE(html.find("No points to plot: " + XmlText(interpreted[3].message)), std::string::npos);
  ASSERT_EQ(interpreted[4].file, "NORT5.FLD");  // two points: plotted, though not digitized
  EXPECT_NE(html.find(XmlText(interpreted[4].message)), std::string::npos);
  EXPECT_NE(html.find("<dd>7: 4 ok, 1 check, 2 failed</dd>"), std::string::npos);
}

// Each number in the attribute `name` of each element `tag` of the SVG.
std::vector<double> Attributes(const std::string& svg, const std::string& tag,
                               const std::string& name) {
  std::vector<double> values;
  const std::regex element("<" + tag + " [^>]*" + name + "=\"([-0-9.]+)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
       it != std::sregex_iterator(); ++it)
    values.push_back(std::stod((*it)[1]));
  return values;
}

TEST_F(ReportTest, AStaleJsonMakesItsSoundingsCheckWithTheReason) {
  InterpretCommand command;
  command.directory = area().string();
  command.jobs = 1;
  command.dryRun = true;
  command.jsonPath = (root / "run.json").string();
  std::ostringstream out, err;
  RunInterpret(command, out, err, false);
  ReportCommand report;
  report.directory = area().string();
  report.output = (root / "run.html").string();
  report.jsonPath = command.jsonPath;
  auto page = [&] {
    std::ostringstream ignored;
    RunReport(report, ignored);
    return ScriptedMachine::readHostFile(report.output);
  };
  auto panelOf = [](const std::string& html, const std::string& number) {
    const std::size_t at = html.find("id=\"sounding-" + number + "\"");
    return at == std::string::npos ? "" : html.substr(html.rfind("<article", at), 1500);
  };
  // As written, the figures hold.
  std::string html = page();
  EXPECT_EQ(html.find("stale"), std::string::npos);
  EXPECT_NE(panelOf(html, "1").find("panel status-ok"), std::string::npos);
  // NORT1.FLD measured again (30 % higher at every other reading) after the JSON, and its time
  // set back before the JSON's, so that only the residuals can tell.
  const fs::path field = area() / "NORT1.FLD";
  const auto jsonTime = fs::last_write_time(command.jsonPath);
  std::string text = ScriptedMachine::readHostFile(field.string());
  std::istringstream lines(text);
  std::string line, changed;
  for (int n = 0; std::getline(lines, line); ++n) {
    double a = 0, rho = 0;
    if (n >= 2 && n % 2 == 0 && std::sscanf(line.c_str(), "%lf %lf", &a, &rho) == 2) {
      char point[64];
      std::snprintf(point, sizeof point, " %g %g\r", a, rho * 1.3);
      line = point;
    }
    changed += line + "\n";
  }
  ASSERT_NE(changed, text);
  ScriptedMachine::writeHostFile(field.string(), changed);
  fs::last_write_time(field, jsonTime - std::chrono::hours(1));
  html = page();
  std::string panel = panelOf(html, "1");
  EXPECT_NE(panel.find("panel status-check"), std::string::npos) << panel;
  EXPECT_NE(panel.find("stale figures: the residuals give an exact misfit of"), std::string::npos)
      << panel;
  EXPECT_NE(html.find("; 1 sounding's figures in the JSON are stale (marked check)</dd>"),
            std::string::npos);
  // Its contents as they were, but newer than the JSON: the time alone tells.
  ScriptedMachine::writeHostFile(field.string(), text);
  fs::last_write_time(field, jsonTime + std::chrono::hours(1));
  panel = panelOf(page(), "1");
  EXPECT_NE(panel.find("stale figures: NORT1.FLD changed after run.json was written"),
            std::string::npos)
      << panel;
  EXPECT_EQ(panel.find("the residuals give"), std::string::npos) << panel;
}

TEST_F(ReportTest, NoSvgAttributeOfThePageIsEverNotANumber) {
  // A failed sounding with a negative and a zero reading, and a model whose values reach the
  // ends of what doubles hold: each is drawn or left out, never as "nan" or "inf".
  ScriptedMachine::writeHostFile(
      (area() / "NORT7.FLD").string(),
      survey_fixture::SoundingFileText("NORTH VALLEY 7", "METERS", {1, 2, 3, 5, 8},
                                       {40, -12, 0, 30, 25}));
  // Beyond what the JSON reader takes (it refuses such values): made here, as a caller might.
  inputs.jsonName = "odd.json";
  InterpretedSounding odd;
  odd.file = "NORT1.FLD";
  odd.method = "blocky";
  odd.status = "ok";
  odd.points = 19;
  odd.rmsPercent = odd.exactRmsPercent = 1;
  odd.layers = {{1e-300, {}, {}, 1e-300, {}, {}, {}, {}},
                {1e300, {}, {}, 1e300, {}, {}, {}, {}},
                {10, {}, {}, {}, {}, {}, {}, {}}};
  inputs.interpreted = {odd};
  const SurveyReport report = Gather();
  const std::string html = HtmlReport(report);
  const std::regex attribute("[a-z-]+=\"([^\"]*)\"");
  const std::regex notANumber("nan|inf", std::regex::icase);
  int attributes = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), attribute);
       it != std::sregex_iterator(); ++it, ++attributes)
    EXPECT_FALSE(std::regex_search((*it)[1].str(), notANumber)) << it->str();
  EXPECT_GT(attributes, 1000);
  // The failed sounding's readings that are numbers are drawn.
  const auto seven = std::find_if(report.soundings.begin(), report.soundings.end(),
                                  [](const ReportSounding& s) { return s.file == "NORT7.FLD"; });
  ASSERT_NE(seven, report.soundings.end());
  EXPECT_EQ(seven->status, Status::kFailed);
  const std::string plot = SoundingPlotSvg(*seven);
  EXPECT_EQ(Attributes(plot, "circle", "cy").size(), 1u + 3u);  // the legend's and three readings
}

TEST_F(ReportTest, EveryPointIsInsideItsPlot) {
  for (const ReportSounding& s : Gather().soundings) {
    if (!HasPlot(s)) continue;
    SCOPED_TRACE(s.file);
    const std::string svg = SoundingPlotSvg(s);
    const std::vector<double> x = Attributes(svg, "circle", "cx"),
                              y = Attributes(svg, "circle", "cy");
    // The field points, then their residuals; the legend's circle is the first.
    ASSERT_EQ(x.size(),
              (s.fieldPoints.empty() ? 0 : 1) + s.fieldPoints.size() + s.residuals.size());
    for (std::size_t i = s.fieldPoints.empty() ? 0 : 1; i < x.size(); ++i) {
      EXPECT_GE(x[i], 70);
      EXPECT_LE(x[i], 705);
      EXPECT_GE(y[i], 34);
      EXPECT_LE(y[i], 410);
    }
  }
}

TEST(Pseudosection, ColumnsLieAlongTheLineAsTheSectionsDo) {
  // Each line's soundings (metres) and the stretch of the line each column covers, as the
  // section lays them out: halfway to the neighbours, half the usual spacing into a gap.
  struct Case {
    std::vector<double> distances;
    std::vector<std::pair<double, double>> columns;
  };
  const Case cases[] = {
      // The usual spacing is 10 m: 100 m stands alone; the two at 10 m share its place.
      {{0, 10, 10, 20, 100}, {{-5, 5}, {5, 10}, {10, 15}, {15, 25}, {95, 105}}},
      // 110 m is less than three usual spacings of 40 m: no gap, the columns meet.
      {{0, 40, 150, 190}, {{-20, 20}, {20, 95}, {95, 170}, {170, 210}}},
  };
  for (const Case& c : cases) {
    SurveyReport report;
    report.positioned = true;
    report.logRhoLow = 0, report.logRhoHigh = 3;
    for (std::size_t i = 0; i < c.distances.size(); ++i) {
      ReportSounding s;
      s.number = std::to_string(i + 1);
      s.unit = "m";
      s.distance = c.distances[i];
      s.fieldPoints = {{1, 10}, {10, 100}};
      report.soundings.push_back(s);
    }
    const std::string svg = PseudosectionSvg(report);
    // The cells are the rectangles of the frame's 70 to 640 pixels that have a colour, two per
    // sounding, over the line from the first column's start to the last one's end.
    const double start = c.columns.front().first, span = c.columns.back().second - start;
    auto pixel = [&](double metres) { return 70 + 570 * (metres - start) / span; };
    std::vector<std::pair<double, double>> cells;
    const std::regex cell(
        "<rect x=\"([-0-9.]+)\" y=\"[-0-9.]+\" width=\"([0-9.]+)\" "
        "height=\"[0-9.]+\" fill=\"#[0-9a-f]{6}\"/>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), cell); it != std::sregex_iterator();
         ++it) {
      const double x = std::stod((*it)[1]), width = std::stod((*it)[2]);
      if (x < 640 && x >= 70) cells.emplace_back(x, x + width);
    }
    ASSERT_EQ(cells.size(), 2 * c.columns.size()) << svg;
    // Each sounding's mark (a triangle pointing down) at its distance, or mid-share of one.
    const std::regex markAt("<path d=\"M([-0-9.]+),");
    std::vector<double> marks;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), markAt);
         it != std::sregex_iterator(); ++it)
      marks.push_back(std::stod((*it)[1]) + 5);
    ASSERT_EQ(marks.size(), c.distances.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const bool shared = std::count(c.distances.begin(), c.distances.end(), c.distances[i]) > 1;
      const double at = shared ? (c.columns[i].first + c.columns[i].second) / 2 : c.distances[i];
      EXPECT_NEAR(marks[i], pixel(at), 0.1) << "mark " << i;
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
      SCOPED_TRACE(c.distances.back());
      EXPECT_NEAR(cells[i].first, pixel(c.columns[i / 2].first), 0.1) << i;
      EXPECT_NEAR(cells[i].second, pixel(c.columns[i / 2].second), 0.1) << i;
    }
  }
}

TEST(Pseudosection, TheFrameHoldsEveryCellWhole) {
  // Spacings from 0.6 m to 250 m: the axis runs from the top of the first cell to the bottom of
  // the last, not over whole decades that would leave the frame empty or cut a cell.
  SurveyReport report;
  report.logRhoLow = 0, report.logRhoHigh = 3;
  ReportSounding s;
  s.number = "1";
  s.unit = "m";
  s.fieldPoints = {{0.6, 10}, {1, 20}, {10, 50}, {250, 100}};
  report.soundings.push_back(s);
  const std::string svg = PseudosectionSvg(report);
  const std::regex cell(
      "<rect x=\"[-0-9.]+\" y=\"([-0-9.]+)\" width=\"[0-9.]+\" height=\"([0-9.]+)\" "
      "fill=\"#[0-9a-f]{6}\"/>");
  std::vector<std::pair<double, double>> cells;  // top and bottom in pixels
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), cell); it != std::sregex_iterator();
       ++it) {
    const double top = std::stod((*it)[1]);
    if (top < 300) cells.emplace_back(top, top + std::stod((*it)[2]));  // not the colour bar
  }
  ASSERT_GE(cells.size(), 4u) << svg;
  for (std::size_t i = 0; i < 4; ++i) {  // the frame runs from 52 to 280 pixels
    EXPECT_GE(cells[i].first, 52 - 0.05) << i;
    EXPECT_LE(cells[i].second, 280 + 0.05) << i;
    if (i > 0) {
      EXPECT_LE(cells[i].first, cells[i - 1].second) << "a seam above cell " << i;
    }
  }
  EXPECT_NEAR(cells.front().first, 52, 0.05);
  EXPECT_NEAR(cells[3].second, 280, 0.05);
  // Round ticks within it (the spacing axis's labels are the ones set flush right).
  std::vector<std::string> labels;
  const std::regex label("text-anchor=\"end\">([^<]*)<");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator();
       ++it)
    labels.push_back((*it)[1]);
  EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "5", "10", "20", "50", "100", "200"}));
}

TEST(SoundingPlot, TheAxesReachTheBoundedEndsOfTheRanges) {
  // Points from 20 to 300 ohm-m; the bottom layer's resistivity could be up to 5000 ohm-m, and
  // the interface anywhere from 0.3 m to 4 m: the bands end inside the frame. A side the search
  // could not bound (1e6 ohm-m) runs off it instead of squeezing the curves.
  ReportSounding s;
  s.number = "1";
  s.unit = "m";
  s.fieldPoints = {{1, 30}, {3, 25}, {10, 60}, {30, 150}, {100, 300}};
  LayerValues top{25, 20, 30, 2, 0.3, 4, {}, {}};
  LayerValues bottom{500, 100, 5000, {}, {}, {}, {}, {}};
  s.layers = {top, bottom};
  const std::string bounded = SoundingPlotSvg(s);
  EXPECT_NE(bounded.find(">10000<"), std::string::npos);  // the resistivity axis to 10 000
  EXPECT_NE(bounded.find(">0.1<"), std::string::npos);    // the spacing axis from 0.1 m

  s.layers[1].resistivityMax = 1e6;
  s.layers[1].unbounded = {"resistivity_max"};
  const std::string unbounded = SoundingPlotSvg(s);
  EXPECT_NE(unbounded.find(">1000<"), std::string::npos);
  EXPECT_EQ(unbounded.find(">10000<"), std::string::npos);
}

TEST_F(ReportTest, ThePseudosectionIsColouredOverWhatWasMeasured) {
  // With the models' section and without it (no LYR file), the pseudosection's scale runs from
  // the least to the greatest reading, not squeezed into the models' or beyond its ends.
  for (bool models : {true, false}) {
    if (!models)
      for (const fs::directory_entry& e : fs::directory_iterator(area()))
        if (e.path().extension() == ".LYR") fs::remove(e.path());
    const SurveyReport report = Gather();
    EXPECT_EQ(report.sectionSvg.empty(), !models);
    double low = 1e300, high = 0;
    for (const ReportSounding& s : report.soundings)
      for (const CurvePoint& p : s.fieldPoints.empty() ? s.digitized : s.fieldPoints)
        low = std::min(low, p.resistivity), high = std::max(high, p.resistivity);
    ASSERT_GT(high, low);
    EXPECT_NEAR(report.pseudoLogRhoLow, std::log10(low), 1e-9);
    EXPECT_NEAR(report.pseudoLogRhoHigh, std::log10(high), 1e-9);
    EXPECT_NE(HtmlReport(report).find("on its own colour scale, from the least to the greatest"),
              std::string::npos);
  }
  // --range sets both scales.
  inputs.range = std::pair{5.0, 5000.0};
  const SurveyReport ranged = Gather();
  EXPECT_NEAR(ranged.pseudoLogRhoLow, std::log10(5.0), 1e-12);
  EXPECT_NEAR(ranged.pseudoLogRhoHigh, std::log10(5000.0), 1e-12);
  EXPECT_NE(HtmlReport(ranged).find("on the colour scale of --range"), std::string::npos);
}

TEST_F(ReportTest, ALongLineIsDrawnAtThePagesWidthWithItsNumbersApart) {
  // 60 soundings: the section alone would be some 1700 pixels wide, shrunk on the page until
  // its lettering could not be read, and the pseudosection's numbers would run into each other.
  const fs::path line = root / "LONGLINE";
  survey_fixture::WriteProfile(root / "PROFILE");
  fs::create_directories(line);
  for (int i = 1; i <= 60; ++i)
    fs::copy_file(root / "PROFILE" / ("PROF" + std::to_string(1 + i % 12) + ".FLD"),
                  line / ("LONG" + std::to_string(i) + ".FLD"));
  InterpretCommand command;
  command.directory = line.string();
  command.jobs = 1;
  std::ostringstream out, err;
  RunInterpret(command, out, err, false);
  const SurveyReport report = GatherReport(SurveyFiles(line), "LONGLINE", inputs, messages);
  ASSERT_EQ(report.soundings.size(), 60u);
  const std::vector<double> width = Attributes(report.sectionSvg, "svg", "width");
  ASSERT_FALSE(width.empty());
  EXPECT_EQ(width.front(), kReportPageWidth);

  // The numbers over the pseudosection's columns: some give way, none overlap another.
  const std::string svg = PseudosectionSvg(report);
  const std::regex number("<text x=\"([-0-9.]+)\" y=\"37\" text-anchor=\"middle\">([0-9]+)<");
  std::vector<std::pair<double, std::string>> numbers;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), number); it != std::sregex_iterator();
       ++it)
    numbers.emplace_back(std::stod((*it)[1]), (*it)[2]);
  ASSERT_GE(numbers.size(), 10u) << svg;
  EXPECT_LT(numbers.size(), 60u);
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    // About 7.5 pixels a digit at 12 pixels.
    const double apart =
        3.75 * static_cast<double>(numbers[i - 1].second.size() + numbers[i].second.size());
    EXPECT_GE(numbers[i].first - numbers[i - 1].first, apart) << numbers[i].second;
  }
}

TEST_F(ReportTest, SoundingsThePositionsLeaveOutAreNamedUnderThePseudosection) {
  inputs.positions = std::map<std::string, double>{{"1", 0}, {"2", 40}, {"12B", 190}};
  const SurveyReport report = Gather();
  EXPECT_EQ(report.soundings[2].distance, std::nullopt);
  const std::string html = HtmlReport(report);
  // NORT4 has no points to place; NORT3, NORT5 and NORT10 have.
  EXPECT_NE(html.find("Not drawn, as the positions file does not place them: sounding 3, 5, 10."),
            std::string::npos);
}

TEST_F(ReportTest, ExitStatusAndWhatItWrites) {
  const fs::path page = root / "report.html";
  ReportCommand command;
  command.directory = area().string();
  command.output = page.string();
  // A file no sounding or model of the report is named as not taken.
  ScriptedMachine::writeHostFile(area() / "NORT1.lyr", "not a model\r\n");
  std::ostringstream err;
  EXPECT_EQ(RunReport(command, err), 1);  // NORT4 and NORT5 fail
  EXPECT_TRUE(fs::exists(page));
  EXPECT_NE(err.str().find("2 of 7 soundings failed"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("not taken: NORT1.lyr: "), std::string::npos) << err.str();

  // A page that cannot be written is refused before the survey is read.
  ReportCommand nowhere = command;
  nowhere.output = (root / "missing" / "report.html").string();
  std::ostringstream refused;
  EXPECT_EQ(RunReport(nowhere, refused), 1);
  EXPECT_EQ(refused.str(), "keltra-survey: cannot write " + nowhere.output + ": the directory " +
                               (root / "missing").string() + " does not exist\n");

  fs::remove(area() / "NORT4.FLD");
  fs::remove(area() / "NORT5.FLD");
  std::ostringstream quiet;
  EXPECT_EQ(RunReport(command, quiet), 0) << quiet.str();  // ok and check only

  command.jsonPath = (root / "bad.json").string();
  ScriptedMachine::writeHostFile(root / "bad.json", "[{\"file\": 3}]");
  fs::remove(page);
  std::ostringstream bad;
  EXPECT_EQ(RunReport(command, bad), 1);
  EXPECT_NE(bad.str().find("bad.json: sounding 1 of the JSON: \"file\" is not a text"),
            std::string::npos)
      << bad.str();
  EXPECT_FALSE(fs::exists(page));

  command.directory = (root / "missing").string();
  std::ostringstream missing;
  EXPECT_EQ(RunReport(command, missing), 2);
}

}  // namespace
}  // namespace survey
