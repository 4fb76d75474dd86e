// keltra-survey over sounding files of any array: which files are soundings, each method's rows
// over a survey of several arrays, a Wenner table read as its FLD file, and the JSON's readings.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/scripted/scripted_machine.h"
#include "support/survey_fixture.h"
#include "survey/files/survey_directory.h"
#include "survey/interpret/json_report.h"
#include "survey/interpret/sounding_interpretation.h"

namespace survey {
namespace {

namespace fs = std::filesystem;

class ArraySurvey : public ::testing::Test {
 protected:
  ArraySurvey() {
    root = fs::temp_directory_path() /
           ("keltra-array-survey-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    survey_fixture::WriteArraySurvey(area());
  }
  ~ArraySurvey() override { fs::remove_all(root); }

  fs::path area() const { return root / "ARRAYS"; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(area() / name, std::ios::binary) << text;
  }
  std::map<std::string, SoundingResult> Interpret(Method method, bool dryRun = true) const {
    InterpretCommand command;
    command.method = method;
    command.dryRun = dryRun;
    const SurveyFiles files(area());
    std::map<std::string, SoundingResult> rows;
    for (const SoundingFile& s : FindSoundings(files, "ARRAYS"))
      rows[s.fileName] = InterpretSoundingFile(files, s, command);
    return rows;
  }

  fs::path root;
};

TEST_F(ArraySurvey, TablesAreSoundingsWhenTheirHeaderNamesASoundingsColumn) {
  Write("ARRA1.CSV", "a,rhoa\n1,2\n");          // beside ARRA1.FLD
  Write("NOTES.TXT", "Line 4, day 2: wind\n");  // a note
  Write("ARRA7.TSV", "A\tRho\n");               // one known column: a sounding that will fail
  const SurveyFiles files(area());
  std::vector<std::string> taken;
  for (const SoundingFile& s : FindSoundings(files, "ARRAYS"))
    taken.push_back(s.fileName + (s.anyArray ? " any" : ""));
  EXPECT_EQ(taken, (std::vector<std::string>{"ARRA1.FLD", "ARRA2.CSV any", "ARRA3.CSV any",
                                             "ARRA4.OHM any", "ARRA5.TXT any", "ARRA6.CSV any",
                                             "ARRA7.TSV any"}));
  std::vector<std::string> notTaken;
  for (const FileNotTaken& f : FilesNotTaken(
           area(), "ARRAYS", {std::begin(kSoundingExtensions), std::end(kSoundingExtensions)},
           FindSoundings(files, "ARRAYS")))
    notTaken.push_back(f.name + ": " + f.reason);
  EXPECT_EQ(notTaken,
            (std::vector<std::string>{"ARRA1.CSV: the same name as ARRA1.FLD, which is taken"}));
}

// What each method makes of each array: smooth takes the Wenner ones and names why not the
// others; blocky and occam take them all. The earth of the fixture is 100 ohm-m over 10 below
// 6 m (ARRA3's 30 over 300 below 4 m), its readings from the image series.
TEST_F(ArraySurvey, EachMethodTakesTheArraysItCan) {
  const std::string refusal = "the smooth method is KELTRA's Wenner filter and cannot take a ";
  const std::string advice = " sounding: interpret it with --method blocky or --method occam";
  const std::string bad = "reading: ARRA6.CSV, line 3, column 3 (rhoa): \"9O.1\" is not a number";
  const std::map<std::string, SoundingResult> smooth = Interpret(Method::kSmooth);
  const struct {
    std::string file, array, message;
    Status status;
  } smoothRows[] = {
      {"ARRA1.FLD", "wenner", "", Status::kOk},
      {"ARRA2.CSV", "schlumberger", refusal + "schlumberger" + advice, Status::kFailed},
      {"ARRA3.CSV", "wenner", "", Status::kOk},
      {"ARRA4.OHM", "dipole-dipole", refusal + "dipole-dipole" + advice, Status::kFailed},
      {"ARRA5.TXT", "pole-dipole", refusal + "pole-dipole" + advice, Status::kFailed},
      {"ARRA6.CSV", "", bad, Status::kFailed},
  };
  for (const auto& row : smoothRows) {
    SCOPED_TRACE(row.file);
    const SoundingResult& r = smooth.at(row.file);
    EXPECT_EQ(r.message, row.message);
    EXPECT_EQ(r.status, row.status);
    if (row.file != "ARRA6.CSV") {  // not read: its array is not known
      EXPECT_EQ(r.array, row.array);
    }
  }
  EXPECT_EQ(smooth.at("ARRA2.CSV").points, 15);
  EXPECT_EQ(smooth.at("ARRA2.CSV").title, "Arrays 2 (Schlumberger)");

  for (Method method : {Method::kBlocky, Method::kOccam}) {
    const std::map<std::string, SoundingResult> rows = Interpret(method);
    for (const std::string file :
         {"ARRA1.FLD", "ARRA2.CSV", "ARRA3.CSV", "ARRA4.OHM", "ARRA5.TXT"}) {
      SCOPED_TRACE(std::string(MethodText(method)) + " " + file);
      const SoundingResult& r = rows.at(file);
      EXPECT_EQ(r.status, Status::kOk) << r.message;
      EXPECT_LT(r.exactRmsPercent, method == Method::kBlocky ? 0.05 : 2.5);
      ASSERT_EQ(r.readings.size(), static_cast<std::size_t>(r.points));
      // Every array's model tells how deep its readings see.
      ASSERT_TRUE(r.doiMetres);
      EXPECT_GT(*r.doiMetres, 1.0);
      // With errors (2 %) the fit weighs them and tells chi-squared.
      EXPECT_EQ(r.chiSquaredPerReading.has_value(), file == "ARRA2.CSV");
      if (method != Method::kBlocky || r.layerValues.size() != 2) continue;
      const double rho1 = file == "ARRA3.CSV" ? 30 : 100, rho2 = file == "ARRA3.CSV" ? 300 : 10;
      const double depth = file == "ARRA3.CSV" ? 4 : 6;
      EXPECT_NEAR(r.layerValues[0].resistivity, rho1, 0.005 * rho1);
      EXPECT_NEAR(r.layerValues[1].resistivity, rho2, 0.005 * rho2);
      EXPECT_NEAR(*r.layerValues[0].bottom, depth, 0.005 * depth);
    }
    EXPECT_EQ(rows.at("ARRA6.CSV").message, bad);
    EXPECT_EQ(rows.at("ARRA2.CSV").layerValues.size() == 2, method == Method::kBlocky);
  }
}

// Readings along a line rather than about one place: a profile, fitted as an average and
// `check`; a dipole-dipole sounding whose dipoles part about a fixed one is not.
TEST_F(ArraySurvey, AProfileIsNoSounding) {
  std::string profile = "xa,xb,xm,xn,rhoa\n";
  for (int x = 0; x <= 60; x += 10)
    profile += std::to_string(x + 2) + "," + std::to_string(x) + "," + std::to_string(x + 4) + "," +
               std::to_string(x + 6) + ",100\n";
  Write("ARRA7.CSV", profile);
  const std::map<std::string, SoundingResult> rows = Interpret(Method::kBlocky);
  EXPECT_EQ(rows.at("ARRA7.CSV").status, Status::kCheck);
  EXPECT_EQ(rows.at("ARRA7.CSV").message,
            "the readings' centres run over 60 m along the line, more than the widest reading "
            "spreads (6 m): a profile, whose layers are an average along it");
  EXPECT_EQ(rows.at("ARRA4.OHM").status, Status::kOk) << rows.at("ARRA4.OHM").message;
}

// The same points as an FLD file and as a table: the same interpretation, the same model.
TEST_F(ArraySurvey, AWennerTableIsInterpretedAsItsFldFile) {
  std::ifstream fld(area() / "ARRA1.FLD", std::ios::binary);
  std::string title, unit;
  std::getline(fld, title);
  std::getline(fld, unit);
  std::string table = "# title: ARRAYS 1\n# unit: metres\na,rhoa\n";
  std::vector<std::string> rows;
  for (std::string line; std::getline(fld, line);) {
    std::istringstream numbers(line);
    std::string a, rho;
    numbers >> a >> rho;
    rows.push_back(a + "," + rho + "\n");
  }
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) table += *row;  // in another order
  fs::create_directories(root / "COPY");
  std::ofstream(root / "COPY" / "ARRA1.CSV", std::ios::binary) << table;
  for (Method method : {Method::kSmooth, Method::kBlocky}) {
    SCOPED_TRACE(std::string(MethodText(method)));
    InterpretCommand command;
    command.method = method;
    const SurveyFiles original(area()), copy(root / "COPY");
    const SoundingResult a =
        InterpretSoundingFile(original, FindSoundings(original, "ARRAYS")[0], command);
    const SoundingResult b = InterpretSoundingFile(copy, FindSoundings(copy, "COPY")[0], command);
    EXPECT_EQ(b.status, Status::kOk) << b.message;
    // The blocky fit takes the FLD file's points in its single precision, the table's as typed.
    EXPECT_NEAR(a.rmsPercent, b.rmsPercent, 1e-4);
    EXPECT_NEAR(a.exactRmsPercent, b.exactRmsPercent, 1e-4);
    EXPECT_EQ(platform::ScriptedMachine::readHostFile(area() / "ARRA1.LYR"),
              platform::ScriptedMachine::readHostFile(root / "COPY" / "ARRA1.LYR"));
  }
}

TEST_F(ArraySurvey, TheJsonTellsTheArrayChiSquaredAndEachReading) {
  InterpretCommand command;
  command.method = Method::kBlocky;
  command.dryRun = true;
  const SurveyFiles files(area());
  std::vector<SoundingResult> results;
  for (const SoundingFile& s : FindSoundings(files, "ARRAYS"))
    if (s.fileName == "ARRA2.CSV" || s.fileName == "ARRA1.FLD")
      results.push_back(InterpretSoundingFile(files, s, command));
  const nlohmann::json json = nlohmann::json::parse(FormatJson(results, command));
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0]["array"], "wenner");
  EXPECT_TRUE(json[0]["chi2"].is_null());
  EXPECT_TRUE(json[0]["range_threshold_percent"].is_number());
  EXPECT_EQ(json[0]["readings"].size(), 17u);
  EXPECT_TRUE(json[0]["readings"][0]["segment"].is_null());
  const nlohmann::json& s = json[1];
  EXPECT_EQ(s["array"], "schlumberger");
  EXPECT_EQ(s["x"], 120);  // the file's "# x: 120"
  EXPECT_EQ(s["y"], 4507.5);
  EXPECT_EQ(s["date"], "2026-09-14");
  EXPECT_TRUE(json[0]["y"].is_null());
  EXPECT_TRUE(json[0]["x"].is_null());
  EXPECT_LT(s["chi2"].get<double>(), 0.01);
  EXPECT_GT(s["range_threshold_chi2"].get<double>(), s["chi2"].get<double>());
  ASSERT_EQ(s["readings"].size(), 15u);
  // The file's rows in its order: AB/2 10 with MN/2 0.5, then with 2.5.
  EXPECT_EQ(s["readings"][6]["spacing"], 10);
  EXPECT_EQ(s["readings"][6]["segment"], 0.5);
  EXPECT_EQ(s["readings"][7]["segment"], 2.5);
  EXPECT_EQ(s["readings"][7]["error_percent"], 2);
  for (const nlohmann::json& r : s["readings"]) {
    const double observed = r["rho_a"], calculated = r["calculated"];
    EXPECT_NEAR(r["residual_percent"].get<double>(), 100 * (observed - calculated) / observed,
                1e-9);
  }
}

}  // namespace
}  // namespace survey
