// keltra-survey's interpretation of a whole survey: the LYR files are KELTRA's own, byte for byte;
// the table's figures; a bad file among good ones; the same results for any number of workers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "kelsub/sounding_file.h"
#include "keltra/detail/ascii.h"
#include "keltra/detail/contour_curve.h"
#include "keltra/detail/sounding_text.h"
#include "keltra/keltra.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/scripted/scripted_machine.h"
#include "support/survey_fixture.h"
#include "survey/command_line.h"
#include "survey/files/survey_directory.h"
#include "survey/interpret/interpretation_json.h"
#include "survey/interpret/report.h"
#include "survey/interpret/sounding_checks.h"
#include "survey/interpret/sounding_interpretation.h"
#include "survey/interpret_command.h"

namespace survey {
namespace {

namespace fs = std::filesystem;
using platform::ScriptedMachine;

// The options of one case, as the command line gives them and as they are typed on KELTRA's
// options screen (empty: Enter, the default).
struct Options {
  std::string shift, layersPerCycle, bottom;
  bool metres = false;
};

InterpretCommand CommandFor(const fs::path& directory, const Options& o) {
  std::vector<std::string> words = {"interpret", directory.string(), "--dry-run"};
  if (!o.shift.empty()) words.insert(words.end(), {"--shift", o.shift});
  if (!o.layersPerCycle.empty())
    words.insert(words.end(), {"--layers-per-cycle", o.layersPerCycle});
  if (!o.bottom.empty()) words.insert(words.end(), {"--bottom", o.bottom});
  if (o.metres) words.push_back("--metres");
  std::vector<std::string_view> views(words.begin(), words.end());
  InterpretCommand command = ParseCommandLine(views).interpret;
  command.dryRun = false;
  return command;
}

// KELTRA from its title screen: drive C, load the sounding by number and kind, accept it and its
// curve, answer the conversion question, no listing, no digitized save, the options, save the
// layering. The script runs out at the menu after the interpretation.
std::string KeltraLayering(const fs::path& drive, const std::string& number, bool digitized,
                           bool feet, const Options& o) {
  ScriptedMachine m;
  // The soundings only: a layering the survey saved earlier must not stand in for KELTRA's.
  fs::create_directories(m.driveDirectory('C') / "NORTHVAL");
  for (const auto& entry : fs::directory_iterator(drive / "NORTHVAL"))
    if (entry.path().extension() != ".LYR")
      fs::copy(entry.path(), m.driveDirectory('C') / "NORTHVAL");
  m.keys(" c2").line("NORTHVAL").line(number).keys(digitized ? "d" : "f").keys("y");
  m.keys("y");                             // the curve looks right
  if (feet) m.keys(o.metres ? "y" : "n");  // convert to metres?
  m.keys("n");                             // no listing
  if (!digitized) m.keys("n");             // do not save the digitized curve
  if (o.shift.empty() && o.layersPerCycle.empty() && o.bottom.empty()) {
    m.keys("n");
  } else {
    m.keys("y").line(o.shift).line(o.layersPerCycle).line(o.bottom);
  }
  m.keys("y ");  // save the layering, the key after its "saved as" line
  m.keys("n");   // no printout
  EXPECT_THROW(keltra::Run(m.machine()), platform::ScriptExhausted);
  EXPECT_EQ(m.console().screenName(), "NextActionMenu") << m.dump();
  const fs::path saved = m.driveDirectory('C') / "NORTHVAL" / ("NORT" + number + ".LYR");
  EXPECT_TRUE(fs::exists(saved)) << m.dump();
  return fs::exists(saved) ? ScriptedMachine::readHostFile(saved) : "";
}

class SurveyTest : public ::testing::Test {
 protected:
  SurveyTest() {
    root =
        fs::temp_directory_path() /
        ("keltra-survey-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    survey_fixture::WriteSurvey(root / "NORTHVAL");
  }
  ~SurveyTest() override { fs::remove_all(root); }

  fs::path area() const { return root / "NORTHVAL"; }
  std::string Lyr(const std::string& base) const {
    return fs::exists(area() / (base + ".LYR"))
               ? ScriptedMachine::readHostFile(area() / (base + ".LYR"))
               : "";
  }
  SoundingResult One(const std::string& fileName, const InterpretCommand& command) {
    const SurveyFiles files(area());
    for (const SoundingFile& s : FindSoundings(files, "NORTHVAL"))
      if (s.fileName == fileName) return InterpretSoundingFile(files, s, command);
    ADD_FAILURE() << fileName << " not found";
    return {};
  }

  fs::path root;
};

TEST_F(SurveyTest, LayeredModelsAreKeltrasByteForByte) {
  struct Case {
    std::string number;
    bool digitized, feet;
    Options options;
  };
  const Case cases[] = {
      {"1", false, false, {}},
      {"2", true, false, {}},
      {"3", false, false, {}},
      {"10", false, false, {"0.5", "", ""}},
      {"1", false, false, {"", "7.5", ""}},
      {"2", true, false, {"", "", "400"}},
      {"3", false, false, {".45", "9", "0.1"}},
      {"12B", false, true, {}},
      {"12B", false, true, {"", "", "", true}},
      {"12B", false, true, {"0.6", "", "1500", true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sounding " + c.number + " shift '" + c.options.shift + "' layers/cycle '" +
                 c.options.layersPerCycle + "' bottom '" + c.options.bottom + "'" +
                 (c.options.metres ? " metres" : ""));
    const std::string keltra = KeltraLayering(root, c.number, c.digitized, c.feet, c.options);
    const std::string file = "NORT" + c.number + (c.digitized ? ".DGT" : ".FLD");
    const SoundingResult result = One(file, CommandFor(area(), c.options));
    EXPECT_NE(result.status, Status::kFailed) << result.message;
    EXPECT_FALSE(keltra.empty());
    EXPECT_EQ(Lyr("NORT" + c.number), keltra);
  }
}

TEST_F(SurveyTest, TheTableTellsTheFitsAndTheBadFilesAndTheRestCarryOn) {
  std::ostringstream out, err;
  const InterpretCommand command = CommandFor(area(), {});
  EXPECT_EQ(RunInterpret(command, out, err, false), 1);  // two files fail
  std::istringstream table(out.str());
  std::vector<std::string> lines;
  for (std::string line; std::getline(table, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 8u) << out.str();
  EXPECT_EQ(lines[0].substr(0, lines[0].find("message")),
            "file         title             points  layers  passes  rms_percent  exact_rms_percent "
            " status  ");
  EXPECT_TRUE(lines[0].ends_with("  method")) << lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].ends_with("  smooth"));
  // In order of sounding number: 1, 2, 3, 4, 5, 10, 12B.
  const char* order[] = {"NORT1.FLD", "NORT2.DGT",  "NORT3.FLD",  "NORT4.FLD",
                         "NORT5.FLD", "NORT10.FLD", "NORT12B.FLD"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(lines[i + 1].substr(0, lines[i + 1].find(' ')), order[i]);
  EXPECT_NE(lines[4].find("failed  reading: the file ends inside a point"), std::string::npos)
      << lines[4];
  EXPECT_NE(lines[5].find("failed  fewer than 3 points: a curve needs at least 3"),
            std::string::npos)
      << lines[5];
  EXPECT_EQ(err.str(), "keltra-survey: 7 soundings: 4 ok, 1 check, 2 failed\n");
  // The good ones were saved, the bad ones not.
  for (const char* base : {"NORT1", "NORT2", "NORT3", "NORT10", "NORT12B"})
    EXPECT_FALSE(Lyr(base).empty()) << base;
  for (const char* base : {"NORT4", "NORT5"})
    EXPECT_FALSE(fs::exists(area() / (std::string(base) + ".LYR")));
}

TEST_F(SurveyTest, TheModelsOfFailedSoundingsAreNamedAsLeftAsTheyWere) {
  // NORT4's model of an earlier reading, NORT1's too: the one whose sounding now fails is named.
  const std::string earlier = "NORTH 4\r\nMETERS\r\n 3 \r\n 2 10\r\n 9 100\r\n 99999 50\r\n";
  for (const char* base : {"NORT4", "NORT1"})
    std::ofstream(area() / (std::string(base) + ".LYR"), std::ios::binary) << earlier;
  std::ostringstream out, err;
  EXPECT_EQ(RunInterpret(CommandFor(area(), {}), out, err, false), 1);
  EXPECT_EQ(err.str(),
            "keltra-survey: NORT4.LYR left as it was: its sounding failed, so the model is of an "
            "earlier reading\n"
            "keltra-survey: 7 soundings: 4 ok, 1 check, 2 failed\n");
  EXPECT_EQ(Lyr("NORT4"), earlier);
  EXPECT_NE(Lyr("NORT1"), earlier);
}

TEST_F(SurveyTest, TheFiguresOfARow) {
  const InterpretCommand command = CommandFor(area(), {});
  // 1 m to 200 m is 2.3 decades: 19 digitized points, one layer each; the exact two-layer curve
  // is fitted in one pass to within 2 %, and its exact response agrees.
  const SoundingResult one = One("NORT1.FLD", command);
  EXPECT_EQ(one.title, "NORTH VALLEY 1");
  EXPECT_EQ(one.points, 19);
  EXPECT_EQ(one.layers, 19);
  EXPECT_EQ(one.passes, 1);
  EXPECT_LT(one.rmsPercent, 2.0);
  EXPECT_NEAR(one.exactRmsPercent, one.rmsPercent, 0.1);
  EXPECT_EQ(one.status, Status::kOk);
  EXPECT_EQ(one.message, "");
  // The filter's fit over a basement of 0.1 ohm-m is within 2 %, the exact response misses by
  // more than 2 points more: check.
  const SoundingResult three = One("NORT3.FLD", command);
  EXPECT_LT(three.rmsPercent, 2.0);
  EXPECT_GT(three.exactRmsPercent, three.rmsPercent + 2.0);
  EXPECT_EQ(three.status, Status::kCheck);
  EXPECT_NE(three.message.find("more than 2 points worse"), std::string::npos);
  // The digitized sounding is interpreted as it stands: 25 points.
  EXPECT_EQ(One("NORT2.DGT", command).points, 25);
}

TEST_F(SurveyTest, BlockyFitsFewLayersToTheFieldPointsAndTellsTheirRangesAsJson) {
  // NORT1's FLD file gets a DGT file beside it: the smooth start comes from that, the points
  // fitted from the FLD file.
  fs::copy(area() / "NORT2.DGT", area() / "NORT1.DGT");
  InterpretCommand command = CommandFor(area(), {});
  command.method = Method::kBlocky;
  command.jsonPath = (root / "survey.json").string();
  command.csvPath = (root / "survey.csv").string();
  std::ostringstream out, err;
  EXPECT_EQ(RunInterpret(command, out, err, false), 1);  // NORT4 and NORT5 fail
  const nlohmann::ordered_json json =
      nlohmann::ordered_json::parse(ScriptedMachine::readHostFile(command.jsonPath));
  ASSERT_TRUE(json.is_array());
  ASSERT_EQ(json.size(), 7u);
  std::map<std::string, nlohmann::ordered_json> byFile;
  // In the order the fields are written.
  for (const nlohmann::ordered_json& s : json) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : s.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"file",
                                              "title",
                                              "method",
                                              "status",
                                              "message",
                                              "points",
                                              "rms_percent",
                                              "exact_rms_percent",
                                              "layers",
                                              "options",
                                              "chi2",
                                              "array",
                                              "range_threshold_chi2",
                                              "range_threshold_percent",
                                              "readings",
                                              "x",
                                              "y",
                                              "elevation",
                                              "date",
                                              "doi_m",
                                              "ranges"}));
    EXPECT_EQ(s["method"], "blocky");
    byFile[s["file"]] = s;
  }
  // The earths of the fixture, in each file's unit (NORT12B in feet).
  const std::map<std::string, survey_fixture::Earth> truth = {
      {"NORT1.DGT", {{100, 10, 300}, {2, 8}}},
      {"NORT10.FLD", {{20, 200}, {3}}},
      {"NORT12B.FLD", {{200, 20, 2000}, {5, 20}}},
  };
  for (const auto& [file, earth] : truth) {
    SCOPED_TRACE(file);
    const nlohmann::ordered_json& s = byFile.at(file);
    EXPECT_EQ(s["status"], "ok");
    EXPECT_LT(s["exact_rms_percent"].get<double>(), 0.05);
    EXPECT_EQ(s["rms_percent"], s["exact_rms_percent"]);
    const nlohmann::ordered_json& layers = s["layers"];
    ASSERT_EQ(layers.size(), earth.resistivities.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
      const nlohmann::ordered_json& l = layers[i];
      EXPECT_NEAR(l["resistivity"].get<double>() / earth.resistivities[i], 1, 0.03);
      EXPECT_LE(l["resistivity_min"].get<double>(), l["resistivity"].get<double>());
      EXPECT_GE(l["resistivity_max"].get<double>(), l["resistivity"].get<double>());
      if (i + 1 < layers.size()) {
        EXPECT_NEAR(l["bottom"].get<double>() / earth.depths[i], 1, 0.03);
        EXPECT_LE(l["bottom_min"].get<double>(), earth.depths[i]);
        EXPECT_GE(l["bottom_max"].get<double>(), earth.depths[i]);
      } else {
        EXPECT_TRUE(l["bottom"].is_null() && l["bottom_min"].is_null() &&
                    l["bottom_max"].is_null());
      }
    }
  }
  EXPECT_EQ(byFile.at("NORT1.DGT")["points"], 17);  // the FLD file's points, not the DGT's 25
  EXPECT_EQ(byFile.at("NORT2.DGT")["points"], 25);  // no FLD file: the DGT file's
  const nlohmann::ordered_json& failed = byFile.at("NORT4.FLD");
  EXPECT_EQ(failed["status"], "failed");
  EXPECT_TRUE(failed["rms_percent"].is_null() && failed["points"].is_null());
  EXPECT_TRUE(failed["layers"].empty());

  // The LYR file is the same earth with thin parts beside each interface, so that MORDAX's
  // contour depths (its curve through the middle of each layer) fall on the fitted interfaces:
  // over the plain layers a value between two of them would cross far from their interface.
  for (const char* file : {"NORT1.DGT", "NORT10.FLD", "NORT12B.FLD"}) {
    SCOPED_TRACE(file);
    const std::string base = std::string(file).substr(0, std::string(file).find('.'));
    const nlohmann::ordered_json& layers = byFile.at(file)["layers"];
    keltra::LayeredModel saved;
    keltra::ReadLayeredModelText(Lyr(base), saved);
    ASSERT_EQ(saved.layerCount, static_cast<int>(3 * layers.size() - 2));
    ASSERT_EQ(keltra::UsableModel(saved.layerDepths, saved.layerResistivities, saved.layerCount),
              keltra::ModelProblem::kUsable);
    EXPECT_EQ(saved.layerDepths[static_cast<std::size_t>(saved.layerCount)], 99999);
    keltra::ResistivityCurve curve;
    keltra::BuildResistivityCurve(saved.layerDepths, saved.layerResistivities, saved.layerCount,
                                  curve);
    // Values from near one layer's resistivity to near the other's: each crosses at every
    // interface whose two layers it lies between, and nowhere else.
    for (std::size_t i = 0; i + 1 < layers.size(); ++i) {
      for (const double t : {0.1, 0.5, 0.9}) {
        const double value = std::pow(layers[i]["resistivity"].get<double>(), 1 - t) *
                             std::pow(layers[i + 1]["resistivity"].get<double>(), t);
        std::vector<double> expected;
        for (std::size_t j = 0; j + 1 < layers.size(); ++j) {
          const double a = layers[j]["resistivity"], b = layers[j + 1]["resistivity"];
          if (std::min(a, b) < value && value < std::max(a, b))
            expected.push_back(layers[j]["bottom"]);
        }
        keltra::ContourValues contour;
        contour.count = 1;
        contour.values[1] = static_cast<float>(value);
        keltra::ContourDepths found;
        keltra::FindContourDepths(curve, contour, found);
        ASSERT_EQ(found.count, static_cast<int>(expected.size())) << "value " << value;
        for (int k = 1; k <= found.count; ++k)
          EXPECT_NEAR(
              found.depths[static_cast<std::size_t>(k)] / expected[static_cast<std::size_t>(k - 1)],
              1, 0.006)
              << "value " << value;
      }
    }
  }
  // Its parts join back into the fitted layers, as the section and the report read them.
  const std::vector<InterpretedSounding> told =
      ParseInterpretationJson(ScriptedMachine::readHostFile(command.jsonPath));
  for (const InterpretedSounding& s : told) {
    if (s.layers.empty()) continue;
    SCOPED_TRACE(s.file);
    keltra::LayeredModel saved;
    keltra::ReadLayeredModelText(Lyr(s.file.substr(0, s.file.find('.'))), saved);
    const std::vector<LayerValues> whole = WholeLayers(saved);
    ASSERT_EQ(whole.size(), s.layers.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
      EXPECT_NEAR(whole[i].resistivity / s.layers[i].resistivity, 1, 1e-6);
      ASSERT_EQ(whole[i].bottom.has_value(), s.layers[i].bottom.has_value());
      if (whole[i].bottom) {
        EXPECT_NEAR(*whole[i].bottom / *s.layers[i].bottom, 1, 1e-6);
      }
    }
    EXPECT_TRUE(SameLayers(LayersOfModel(saved), s.layers));
  }
  const std::string csv = ScriptedMachine::readHostFile(command.csvPath);
  EXPECT_NE(csv.find("\r\nNORT10.FLD,NORTH VALLEY 10,17,2,1,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",ok,,blocky,wenner,,"), std::string::npos);
  // Every blocky model tells the depth its readings see, in metres (NORT12B's feet converted).
  for (const auto& [file, s] : byFile) {
    if (s["status"] == "failed") continue;
    EXPECT_GT(s["doi_m"].get<double>(), 1.0) << file;
  }
}

TEST(WholeLayers, PartsOfOneSinglePrecisionResistivityJoinAndNoOthers) {
  auto parts = [](std::vector<double> rho, std::vector<double> bottoms) {
    std::vector<LayerValues> layers(rho.size());
    for (std::size_t i = 0; i < rho.size(); ++i) {
      layers[i].resistivity = rho[i];
      if (i < bottoms.size()) layers[i].bottom = bottoms[i];
    }
    return layers;
  };
  struct Case {
    const char* what;
    std::vector<LayerValues> parts;
    std::vector<double> wholeRho, wholeBottoms;
  };
  const float close = 100.0f;
  const std::vector<Case> cases = {
      {"a blocky file's parts",
       parts({50, 50, 50, 7, 7, 7, 300}, {1, 1.99, 2, 2.02, 9.9, 10}),
       {50, 7, 300},
       {2, 10}},
      // Neighbouring floats are two layers: 1e-5 apart would have been taken for one.
      {"neighbours a float apart",
       parts({close, std::nextafter(close, 200.0f)}, {3}),
       {100, std::nextafter(close, 200.0f)},
       {3}},
      // A double the file rounds to the float it holds joins with it.
      {"the JSON's double of the file's float", parts({50, 50.0000001}, {4}), {50}, {}},
      {"one layer", parts({80}, {}), {80}, {}},
      {"none", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<LayerValues> whole = WholeLayers(c.parts);
    std::vector<double> rho, bottoms;
    for (const LayerValues& l : whole) {
      rho.push_back(l.resistivity);
      if (l.bottom) bottoms.push_back(*l.bottom);
    }
    EXPECT_EQ(rho, c.wholeRho);
    EXPECT_EQ(bottoms, c.wholeBottoms);
    EXPECT_TRUE(whole.empty() || !whole.back().bottom);
  }
  // The same model to the file's precision, in metres against feet, and not another.
  const std::vector<LayerValues> file = parts({50, 50, 50, 7}, {1, 1.98, 2});
  EXPECT_TRUE(SameLayers(file, parts({50.0001, 7}, {2.00001})));
  EXPECT_TRUE(SameLayers(file, parts({50, 7}, {2 / 0.3048}), 1 / 0.3048));
  EXPECT_FALSE(SameLayers(file, parts({50, 7}, {1.98})));
  EXPECT_FALSE(SameLayers(file, parts({50, 8}, {2})));
  EXPECT_FALSE(SameLayers(file, parts({50, 7, 7.5}, {2, 9})));
}

TEST_F(SurveyTest, SmoothJsonHasTheModelWithoutRanges) {
  InterpretCommand command = CommandFor(area(), {});
  command.jsonPath = (root / "smooth.json").string();
  std::ostringstream out, err;
  RunInterpret(command, out, err, false);
  const nlohmann::json json =
      nlohmann::json::parse(ScriptedMachine::readHostFile(command.jsonPath));
  const nlohmann::json& one = json.at(0);
  EXPECT_EQ(one["file"], "NORT1.FLD");
  EXPECT_EQ(one["method"], "smooth");
  ASSERT_EQ(one["layers"].size(), 19u);
  for (const nlohmann::json& l : one["layers"]) {
    EXPECT_GT(l["resistivity"].get<double>(), 0);
    EXPECT_TRUE(l["resistivity_min"].is_null() && l["resistivity_max"].is_null() &&
                l["bottom_min"].is_null() && l["bottom_max"].is_null());
  }
  EXPECT_NEAR(one["layers"][0]["bottom"].get<double>(), 1, 1);
  EXPECT_TRUE(one["layers"][18]["bottom"].is_null());
}

TEST(JudgeFit, TheStatusRule) {
  struct Case {
    double rms, exact;
    Status status;
  } cases[] = {
      {1.0, 3.0, Status::kOk},    {1.0, 3.001, Status::kCheck},
      {5.0, 5.0, Status::kOk},    {5.001, 5.0, Status::kCheck},
      {3.0, 0.5, Status::kOk},    {0.5, 1e300 * 1e300, Status::kCheck},
      {4.7, 6.5, Status::kCheck},  // within 2 points of the filter's, but above 5 %
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_EQ(JudgeFit(c.rms, c.exact, message), c.status) << c.rms << " " << c.exact;
    EXPECT_EQ(message.empty(), c.status == Status::kOk);
  }
}

TEST_F(SurveyTest, WhatTheFileSaysIsReadAsAUserMeantIt) {
  const std::string points = "1 100\r\n2 90\r\n3 80\r\n5 70\r\n8 65\r\n12 60\r\n20 62\r\n";
  const struct {
    std::string text, status, message, unit;
    std::string title = "T";  // the model's title line
  } cases[] = {
      {"T\r\nfeet\r\n" + points, "ok", "", "FEET"},
      {"T\r\n Ft \r\n" + points, "ok", "", "FEET"},
      {"T\r\nMetres\r\n" + points, "ok", "", "METERS"},
      {"T\r\nm\r\n" + points, "ok", "", "METERS"},
      // A CSV file named .FLD: its first data line is no unit.
      {"spacing,rho\r\n1,100\r\n2,90\r\n", "failed",
       "the unit line \"1,100\" is neither feet nor metres (FEET, FT, METERS, METRES or M)", ""},
      {"T\r\nYARDS\r\n" + points, "failed",
       "the unit line \"YARDS\" is neither feet nor metres (FEET, FT, METERS, METRES or M)", ""},
      // Quoted as the PC showed it, with no byte that would act on a terminal.
      {"T\r\nFu\xe1\x1b[2J\r\n" + points, "failed",
       "the unit line \"Fu\xc3\x9f?[2J\" is neither feet nor metres (FEET, FT, METERS, METRES or "
       "M)",
       ""},
      {"T\r\nMETERS\r\n" + points + "15 60\r\n", "failed",
       "spacings must increase (point 8: 15 m after 20 m)", ""},
      {"T\r\nFEET\r\n1 100\r\n3 90\r\n2 80\r\n", "failed",
       "spacings must increase (point 3: 2 ft after 3 ft)", ""},
      {"T\r\nMETERS\r\n1 100\r\n2 0\r\n3 80\r\n", "failed",
       "apparent resistivities must be above 0 (point 2: 0 ohm-m)", ""},
      {"T\r\nMETERS\r\n0 100\r\n2 90\r\n3 80\r\n", "failed",
       "spacings must be above 0 (point 1: 0 m)", ""},
      // Beyond single precision, not "not above 0".
      {"T\r\nMETERS\r\n1 100\r\n2 1E39\r\n3 80\r\n", "failed",
       "point 2: the apparent resistivity is beyond the range of the numbers a sounding holds "
       "(3.4E+38)",
       ""},
      {"T\r\nMETERS\r\n1 100\r\n1E39 90\r\n", "failed",
       "point 2: the spacing is beyond the range of the numbers a sounding holds (3.4E+38)", ""},
      // A unit line of any length is quoted in its first 40 characters.
      {"T\r\n" + std::string(5000, 'Y') + "\r\n" + points, "failed",
       "the unit line \"" + std::string(40, 'Y') +
           "...\" is neither feet nor metres (FEET, FT, METERS, METRES or M)",
       ""},
      // A file cut short says what it lacks.
      {"", "failed", "reading: the file is empty", ""},
      {"\x1a", "failed", "reading: the file is empty", ""},  // the PC's end-of-file mark alone
      {"T\r\n", "failed", "reading: the file ends before its title or unit", ""},
      {"T\r\nMETERS\r\n1 100\r\n2", "failed", "reading: the file ends inside a point", ""},
      // A field overlap: two readings at 5 m.
      {"T\r\nMETERS\r\n1 100\r\n2 90\r\n3 80\r\n5 68\r\n5 72\r\n8 65\r\n12 60\r\n", "ok",
       "points 4 and 5 at 5 m averaged into one (the geometric mean of their resistivities)",
       "METERS"},
      // Refused before it is read whole, not held in memory.
      {"T\r\nMETERS\r\n" + points + std::string(platform::FileSystem::kMaxReadBytes, ' '), "failed",
       "reading: larger than 1 MB, no sounding, model or contour file", ""},
      // A title line far longer than any KELTRA writes is held as KELTRA holds it.
      {std::string(200'000, 'T') + "\r\nMETERS\r\n" + points, "ok", "", "METERS",
       std::string(keltra::kMaxTitleLength, 'T')},
  };
  InterpretCommand command = CommandFor(area(), {});
  for (const auto& c : cases) {
    std::ofstream(area() / "NORT77.FLD", std::ios::binary | std::ios::trunc) << c.text;
    fs::remove(area() / "NORT77.LYR");
    const SoundingResult r = One("NORT77.FLD", command);
    EXPECT_EQ(StatusText(r.status), c.status) << c.text.substr(0, 80);
    EXPECT_EQ(r.message, c.message) << c.text.substr(0, 80);
    if (!c.unit.empty()) {
      const std::string lyr = Lyr("NORT77");
      const std::size_t unitEnd = lyr.find("\r\n", lyr.find("\r\n") + 2) + 2;
      EXPECT_EQ(lyr.substr(0, unitEnd), c.title + "\r\n" + c.unit + "\r\n") << c.text.substr(0, 80);
    }
  }
}

TEST_F(SurveyTest, PointsBeyondWhatASoundingHoldsMakeTheRowCheck) {
  // 60 readings from 1 to 300 m over a uniform earth: the first 45 fit, the rest are not read.
  std::string text = "T\r\nMETERS\r\n";
  for (int i = 0; i < 60; ++i)
    text += keltra::PointLine(static_cast<float>(std::pow(300.0, i / 59.0)), 100) + "\r\n";
  std::ofstream(area() / "NORT77.FLD", std::ios::binary) << text;
  const SoundingResult r = One("NORT77.FLD", CommandFor(area(), {}));
  EXPECT_EQ(r.status, Status::kCheck);
  EXPECT_EQ(r.message, "read 45 of 60 points, as many as a sounding holds");
  // The blocky fit takes every field point: the 15 deepest too, with no word of a limit.
  InterpretCommand blocky = CommandFor(area(), {});
  blocky.method = Method::kBlocky;
  const SoundingResult all = One("NORT77.FLD", blocky);
  EXPECT_EQ(all.status, Status::kOk) << all.message;
  EXPECT_EQ(all.points, 60);
  EXPECT_EQ(all.message, "");
}

TEST_F(SurveyTest, ARowCountsThePointsTheBlockyFitWasGivenAlsoWhenItRefusesThem) {
  // Three field points digitize into four, but the fit is of the three, which it refuses.
  std::ofstream(area() / "NORT77.FLD", std::ios::binary)
      << "T\r\nMETERS\r\n0.001 100\r\n0.002 50\r\n0.003 40\r\n";
  InterpretCommand blocky = CommandFor(area(), {});
  blocky.method = Method::kBlocky;
  const SoundingResult r = One("NORT77.FLD", blocky);
  EXPECT_EQ(r.status, Status::kFailed);
  EXPECT_EQ(r.points, 3);
  EXPECT_TRUE(r.message.ends_with("the sounding has 3")) << r.message;
}

TEST(TidyFieldPoints, ReadingsAtOneSpacingBecomeTheirGeometricMean) {
  keltra::Sounding s;
  const float a[] = {1, 2, 2, 2, 4}, rho[] = {10, 20, 40, 80, 30};
  s.pointCount = 5;
  for (int i = 1; i <= 5; ++i) s.spacings[i] = a[i - 1], s.resistivities[i] = rho[i - 1];
  const std::vector<std::string> notes = TidyFieldPoints(s, keltra::LengthUnit::kMetres);
  EXPECT_EQ(notes, (std::vector<std::string>{"points 2 to 4 at 2 m averaged into one (the "
                                             "geometric mean of their resistivities)"}));
  ASSERT_EQ(s.pointCount, 3);
  EXPECT_EQ(s.spacings[2], 2.0f);
  EXPECT_FLOAT_EQ(s.resistivities[2], 40.0f);
  EXPECT_EQ(s.spacings[3], 4.0f);
  EXPECT_EQ(s.resistivities[3], 30.0f);
}

TEST_F(SurveyTest, ATitleInThePcsCodePageIsWrittenAsUtf8) {
  const std::string field = ScriptedMachine::readHostFile(area() / "NORT1.FLD");
  std::ofstream(area() / "NORT1.FLD", std::ios::binary | std::ios::trunc)
      << "S\x81"
         "D \xe1"
      << field.substr(field.find("\r\n"));
  const SoundingResult r = One("NORT1.FLD", CommandFor(area(), {}));
  EXPECT_EQ(r.title,
            "S\xc3\xbc"
            "D \xc3\x9f");
  // The table keeps its columns where the heading has them: an umlaut is one column, not two.
  const std::string table = FormatTable(std::span(&r, 1));
  const std::string heading = table.substr(0, table.find('\n')),
                    row = table.substr(heading.size() + 1);
  auto column = [](const std::string& line, std::size_t at) {
    return std::count_if(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(at),
                         [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; });
  };
  EXPECT_EQ(column(row, row.find(std::string(StatusText(r.status)) + " ")),
            column(heading, heading.find("status")))
      << table;
  // The LYR file keeps the PC's bytes, as KELTRA writes them.
  EXPECT_EQ(Lyr("NORT1").substr(0, 7),
            "S\x81"
            "D \xe1\r\n");
}

TEST_F(SurveyTest, OneWorkerAndEightGiveTheSameBytes) {
  // More soundings than workers: copies of the survey's files under other numbers.
  for (int i = 20; i < 60; ++i) {
    const std::string from = i % 2 ? "NORT1.FLD" : "NORT3.FLD";
    fs::copy_file(area() / from, area() / ("NORT" + std::to_string(i) + ".FLD"));
  }
  auto run = [&](int jobs) {
    for (const auto& entry : fs::directory_iterator(area()))
      if (entry.path().extension() == ".LYR") fs::remove(entry.path());
    InterpretCommand command = CommandFor(area(), {});
    command.jobs = jobs;
    command.csvPath = (root / ("table" + std::to_string(jobs) + ".csv")).string();
    std::ostringstream out, err;
    RunInterpret(command, out, err, false);
    std::map<std::string, std::string> saved;
    for (const auto& entry : fs::directory_iterator(area()))
      if (entry.path().extension() == ".LYR")
        saved[entry.path().filename().string()] = ScriptedMachine::readHostFile(entry.path());
    return std::tuple{out.str(), ScriptedMachine::readHostFile(command.csvPath), saved};
  };
  const auto one = run(1);
  const auto eight = run(8);
  EXPECT_EQ(std::get<0>(one), std::get<0>(eight));
  EXPECT_EQ(std::get<1>(one), std::get<1>(eight));
  EXPECT_EQ(std::get<2>(one).size(), 45u);
  EXPECT_EQ(std::get<2>(one), std::get<2>(eight));
  for (const auto& entry : fs::directory_iterator(area()))
    EXPECT_NE(entry.path().filename().string().rfind(".keltra-", 0), 0u)
        << "left behind: " << entry.path();
}

TEST_F(SurveyTest, TheProgressLineIsClearedWholeBeforeTheSummary) {
  for (int i = 20; i < 40; ++i)
    fs::copy_file(area() / "NORT1.FLD", area() / ("NORT" + std::to_string(i) + ".FLD"));
  std::ostringstream out, err;
  RunInterpret(CommandFor(area(), {}), out, err, true);
  const std::string text = err.str();
  const std::size_t summary = text.find("keltra-survey: 27 soundings");
  ASSERT_NE(summary, std::string::npos) << text;
  // The last progress line, then blanks over all of it, then the summary at the line's start.
  const std::size_t clearing = text.rfind('\r', summary - 2);
  const std::size_t last = text.rfind('\r', clearing - 1);
  ASSERT_NE(last, std::string::npos);
  const std::string blanks = text.substr(clearing + 1, summary - clearing - 2);
  EXPECT_EQ(text[summary - 1], '\r');
  EXPECT_EQ(blanks, std::string(blanks.size(), ' '));
  EXPECT_GE(blanks.size(), clearing - last - 1) << text.substr(last, clearing - last);
}

TEST_F(SurveyTest, ADryRunWritesNoLayeringButItsCsv) {
  InterpretCommand command = CommandFor(area(), {});
  command.dryRun = true;
  command.csvPath = (root / "table.csv").string();
  std::ostringstream out, err;
  RunInterpret(command, out, err, false);
  for (const auto& entry : fs::directory_iterator(area()))
    EXPECT_NE(entry.path().extension(), ".LYR");
  const std::string csv = ScriptedMachine::readHostFile(command.csvPath);
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "file,title,points,layers,passes,rms_percent,exact_rms_percent,status,message,method,"
            "array,chi2,residuals_percent,doi_m");
  EXPECT_NE(csv.find("\r\nNORT4.FLD,,,,,,,failed,reading: the file ends inside a point,smooth,"
                     "wenner,,,\r\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(err.str().find("(dry run: no LYR file written)"), std::string::npos);
}

TEST_F(SurveyTest, AFailedSaveIsItsRowsFailure) {
  // A directory named like the layering stands where the file would go.
  fs::create_directory(area() / "NORT10.LYR");
  const SoundingResult r = One("NORT10.FLD", CommandFor(area(), {}));
  EXPECT_EQ(r.status, Status::kFailed);
  EXPECT_EQ(r.message, "saving NORT10.LYR: path or file access error");
  EXPECT_EQ(r.layers, 19);  // its figures are still told
}

TEST_F(SurveyTest, NoSoundingsAndNoDirectory) {
  std::ostringstream out, err;
  fs::create_directory(root / "EMPTY");
  EXPECT_EQ(RunInterpret(CommandFor(root / "EMPTY", {}), out, err, false), 1);
  EXPECT_NE(err.str().find("no soundings"), std::string::npos);
  EXPECT_EQ(RunInterpret(CommandFor(root / "MISSING", {}), out, err, false), 2);
  EXPECT_NE(err.str().find("is not a directory"), std::string::npos);
}

TEST_F(SurveyTest, TheDirectoryTypedInAnotherCase) {
  std::ostringstream out, err;
  InterpretCommand command = CommandFor(root / "northval", {});
  command.dryRun = true;
  EXPECT_EQ(RunInterpret(command, out, err, false), 1) << err.str();  // the two bad files
  EXPECT_NE(out.str().find("NORT12B.FLD"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace survey

namespace survey {
namespace {

TEST(SoundingNumbers, InOrderOfTheirNumbersWhereverTheyStand) {
  // Each list is in order.
  const std::vector<std::vector<std::string>> orders = {
      {"1", "2", "10", "12", "12B", "100", "A", "B"},
      {"PROF1", "PROF2", "PROF9", "PROF10", "PROF10A", "PROF11"},
      {"L1S2", "L1S10", "L2S1"},
      {"007", "7", "8"},
  };
  for (const auto& order : orders) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      for (std::size_t j = 0; j < order.size(); ++j)
        EXPECT_EQ(SoundingNumberBefore(order[i], order[j]), i < j) << order[i] << " " << order[j];
    }
  }
}

TEST(SurveyFiles, TheDirectoryReadWhereItStandsAsKeltrasDrivesShowIt) {
  const fs::path dir =
      fs::temp_directory_path() / ("keltra-survey-files-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "AREA4.LYR");  // a directory is no model
  for (const char* name : {"AREA1.LYR", "area1.lyr", "Area2.lyr", "area2.LYR", "AREA 3.LYR",
                           "AREA5.FLD", ".AREA6.LYR"})
    std::ofstream(dir / name) << name;
  ASSERT_EQ(::mkfifo((dir / "AREA7.LYR").c_str(), 0600), 0);
  fs::create_symlink("AREA5.FLD", dir / "AREA8.LYR");  // links are followed
  const SurveyFiles files(dir);
  // Once per name in any case: the capitals where they stand, else the first spelling.
  EXPECT_EQ(files.list("LYR"), (std::vector<std::string>{"AREA1.LYR", "Area2.lyr", "AREA8.LYR"}));
  EXPECT_EQ(files.read("area1.lyr"), "area1.lyr");
  EXPECT_EQ(files.read("AREA8.LYR"), "AREA5.FLD");
  auto kindOf = [&](const char* name) -> std::optional<FailureKind> {
    try {
      files.read(name);
    } catch (const SurveyError& e) {
      EXPECT_EQ(e.file(), dir / name);
      return e.kind();
    }
    return std::nullopt;
  };
  EXPECT_EQ(kindOf("AREA9.LYR"), FailureKind::kNotFound);
  EXPECT_EQ(kindOf("AREA7.LYR"), FailureKind::kNotAFile);  // no wait on a FIFO
  // A write replaces the file of that name in whatever case it stands.
  files.write("AREA2.LYR", "new");
  EXPECT_EQ(ScriptedMachine::readHostFile(dir / "Area2.lyr"), "new");
  EXPECT_EQ(ScriptedMachine::readHostFile(dir / "area2.LYR"), "area2.LYR");
  files.write("AREA10.LYR", "made");
  EXPECT_EQ(ScriptedMachine::readHostFile(dir / "AREA10.LYR"), "made");
  fs::remove_all(dir);
}

// Of case twins a write replaces the one the listing shows, whatever order the directory gives
// them in: several pairs, each made with the later spelling last (a tmpfs lists it first, and a
// hashed directory puts some pair the wrong way round).
TEST(SurveyFiles, AWriteReplacesTheSpellingTheListingShows) {
  const fs::path dir =
      fs::temp_directory_path() / ("keltra-survey-twins-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const struct {
    const char *shown, *other;
  } twins[] = {{"Area2.lyr", "area2.LYR"}, {"Bx1.lyr", "bX1.lyr"}, {"Cq7.Lyr", "cq7.lyr"},
               {"D_4.lYr", "d_4.lyr"},     {"E9z.lyr", "e9Z.lyr"}, {"FA.Lyr", "fa.lyr"}};
  for (const auto& twin : twins)
    for (const char* name : {twin.shown, twin.other}) std::ofstream(dir / name) << name;
  const SurveyFiles files(dir);
  std::vector<std::string> shown;
  for (const auto& twin : twins) shown.emplace_back(twin.shown);
  EXPECT_EQ(files.list("LYR"), shown);
  for (const auto& twin : twins) {
    files.write(keltra::AsciiUpper(twin.shown), "new");
    EXPECT_EQ(ScriptedMachine::readHostFile(dir / twin.shown), "new") << twin.shown;
    EXPECT_EQ(ScriptedMachine::readHostFile(dir / twin.other), twin.other) << twin.other;
  }
  fs::remove_all(dir);
}

// A run reads the directory once, whatever it writes: what a write must know (the spelling to
// replace, a twin) was learnt from that one listing and is kept true by the writes.
TEST(SurveyFiles, TwoThousandWritesReadTheDirectoryOnce) {
  // On a memory file system where there is one: two thousand synced writes to a disk are slow.
  const fs::path base =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path dir = base / ("keltra-survey-once-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  constexpr int kFiles = 2000;
  for (int i = 1; i <= kFiles; ++i) std::ofstream(dir / ("AREA" + std::to_string(i) + ".FLD"));
  std::ofstream(dir / "area7.lyr") << "earlier";
  const SurveyFiles files(dir);
  const std::vector<SoundingFile> soundings = FindSoundings(files, "AREA");
  ASSERT_EQ(soundings.size(), static_cast<std::size_t>(kFiles));
  for (const SoundingFile& s : soundings) files.write(s.baseName + ".LYR", "model");
  EXPECT_EQ(files.list("LYR").size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(files.directoryReads(), 1u);
  EXPECT_EQ(ScriptedMachine::readHostFile(dir / "area7.lyr"), "model");
  EXPECT_FALSE(fs::exists(dir / "AREA7.LYR"));
  fs::remove_all(dir);
}

TEST(SoundingNumbers, OneNumberWrittenDifferently) {
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {"8", "08", true},       {"8", "008", true}, {"0", "00", true},  {"12b", "012B", true},
      {"L1S02", "L1S2", true}, {"8", "80", false}, {"10", "1", false}, {"8A", "8", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SameSoundingNumber(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(SoundingNumbers, ASurveyWhoseNamesDoNotBeginWithTheDirectorysPrefix) {
  const fs::path root =
      fs::temp_directory_path() / ("keltra-survey-order-" + std::to_string(::getpid()));
  fs::create_directories(root / "LINE");
  for (const char* name : {"PROF10.FLD", "prof2.fld", "PROF1.FLD", "PROF9.DGT"})
    std::ofstream(root / "LINE" / name) << "T\r\nMETERS\r\n";
  const SurveyFiles files(root / "LINE");
  std::vector<std::string> found;
  for (const SoundingFile& s : FindSoundings(files, "LINE")) found.push_back(s.fileName);
  EXPECT_EQ(found, (std::vector<std::string>{"PROF1.FLD", "prof2.fld", "PROF9.DGT", "PROF10.FLD"}));
  fs::remove_all(root);
}

}  // namespace
}  // namespace survey
