// keltra-survey's line method and its --prior file, through interpret as a user runs it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/scripted/scripted_machine.h"
#include "support/survey_fixture.h"
#include "survey/command_line.h"
#include "survey/interpret/interpretation_json.h"
#include "survey/interpret/prior_file.h"
#include "survey/interpret_command.h"

namespace survey {
namespace {

namespace fs = std::filesystem;
using platform::ScriptedMachine;

// Runs the interpret command in process over small surveys in a temporary directory, and judges it
// by its exit status, its messages, the JSON and CSV it writes and the models left beside the
// soundings. SetUp makes a profile of twelve soundings; a test then writes its prior or positions
// file next to that directory, calls Run and reads the results back. The two tests of mixed arrays
// write another survey and call RunInterpret directly, since Run is tied to area(). JSON rows
// count from 0 and soundings from 1: sounding 3 is json[2], and its depth 2 is the bottom of
// layers[1].
class LineMethodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files; remove_all then clears what an interrupted run with the same id may have left.
    root_ = fs::temp_directory_path() /
            ("keltra-line-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    survey_fixture::WriteProfile(root_ / "PROF");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path area() const { return root_ / "PROF"; }
  fs::path file(const std::string& name) const { return root_ / name; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(file(name)) << text;
  }
  // Looks in the profile's directory itself, not below it, and for the extension in capitals. As
  // no test deletes models, true means that some run since SetUp wrote one.
  bool AnyModel() const {
    for (const auto& entry : fs::directory_iterator(area()))
      if (entry.path().extension() == ".LYR") return true;
    return false;
  }

  // Takes the words by value because it puts the command and the directory in front of them. That
  // must come before the views are built: they point into the strings of words, and a later
  // insertion would leave them dangling. err is replaced, not added to, and what goes to out is
  // dropped.
  int Run(std::vector<std::string> words, std::string& err) {
    words.insert(words.begin(), {"interpret", area().string()});
    std::vector<std::string_view> views(words.begin(), words.end());
    std::ostringstream out, errors;
    const int status = RunInterpret(ParseCommandLine(views).interpret, out, errors, false);
    err = errors.str();
    return status;
  }

  fs::path root_;
};

TEST_F(LineMethodTest, ALineIsFittedAsOneWithItsPriorsHeldAndItsBreakTold) {
  // One prior is held (fixed) and one only pulls (a factor of 1.05), on different soundings, so
  // that the checks below can tell the two apart. The heading and the # line must be passed over.
  Write("priors.csv",
        "sounding,what,value,uncertainty\n3,depth 2,10.25,fixed\n"
        "# the clay at 5\n5,resistivity 2,24,1.05\n");
  std::string err;
  EXPECT_EQ(Run({"--method", "line", "--positions", (area() / "profile.csv").string(), "--prior",
                 file("priors.csv").string(), "--json", file("line.json").string(), "--csv",
                 file("line.csv").string()},
                err),
            0)
      << err;
  EXPECT_NE(err.find("12 soundings on the line, 3 layers each"), std::string::npos) << err;
  EXPECT_NE(err.find("the line breaks between soundings 6 and 7"), std::string::npos) << err;
  const nlohmann::json json =
      nlohmann::json::parse(ScriptedMachine::readHostFile(file("line.json").string()));
  ASSERT_EQ(json.size(), 12u);
  for (const nlohmann::json& s : json) {
    EXPECT_EQ(s["method"], "line");
    EXPECT_EQ(s["ranges"], "linearised");
    // The command line gives no lateral factor, so this is the run's default.
    EXPECT_EQ(s["options"]["lateral"], 1.3);
    EXPECT_EQ(s["layers"].size(), 3u);
    EXPECT_GT(s["doi_m"].get<double>(), 20.0);
    // The lowest layer has no bottom, and get<double> on its null would throw.
    for (const nlohmann::json& layer : s["layers"])
      if (!layer["bottom"].is_null()) {
        // Equality must pass: the held interface of sounding 3 has 10.25 as its value and as the
        // end of its range.
        EXPECT_LE(layer["bottom_min"].get<double>(), layer["bottom"].get<double>());
        EXPECT_GE(layer["bottom_max"].get<double>(), layer["bottom"].get<double>());
      }
  }
  // Held to the digit, and marked; the resistivity drawn towards its prior.
  EXPECT_EQ(json[2]["layers"][1]["bottom"].get<double>(), 10.25);
  EXPECT_EQ(json[2]["layers"][1]["bottom_min"].get<double>(), 10.25);
  EXPECT_EQ(json[2]["layers"][1]["priors"], nlohmann::json::array({"bottom"}));
  EXPECT_EQ(json[4]["layers"][1]["priors"], nlohmann::json::array({"resistivity"}));
  // Sounding 4 has no prior of its own: the key is still there, with an empty list, and its
  // neighbours' priors are not credited to it.
  EXPECT_EQ(json[3]["layers"][1]["priors"], nlohmann::json::array());
  const std::string csv = ScriptedMachine::readHostFile(file("line.csv").string());
  EXPECT_NE(csv.find(",ok,,line,"), std::string::npos) << csv;
  // The section and the report read it back.
  const std::vector<InterpretedSounding> read = ReadInterpretationJson(file("line.json").string());
  ASSERT_EQ(read.size(), 12u);
  EXPECT_EQ(read[2].method, "line");
  EXPECT_EQ(read[2].options->lateral, 1.3);
  EXPECT_EQ(read[2].layers[1].priors, std::vector<std::string>{"bottom"});
  EXPECT_TRUE(read[2].doiMetres);
  EXPECT_TRUE(AnyModel());
}

TEST_F(LineMethodTest, SoundingsWithoutAPlaceAreLeftOffTheLine) {
  // Places for six of the twelve soundings; the prior written next is for sounding 9, one of those
  // without.
  Write("few.csv", "number,distance_m\n1,0\n2,50\n3,100\n4,150\n5,200\n6,250\n");
  Write("hole.csv", "9,depth 1,2.9,1.05\n");
  std::string err;
  EXPECT_EQ(Run({"--method", "line", "--layers", "3", "--positions", file("few.csv").string(),
                 "--json", file("few.json").string(), "--prior", file("hole.csv").string()},
                err),
            1);
  // An unused prior is told but does not stop the run: sounding 1 is still fitted, and the exit
  // status of 1 goes with the soundings left off.
  EXPECT_NE(err.find("the prior of line 1 is not used: sounding 9 is not on the line"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("no place for soundings 7, 8, 9, 10, 11 and 12, left off the line"),
            std::string::npos)
      << err;
  const nlohmann::json json =
      nlohmann::json::parse(ScriptedMachine::readHostFile(file("few.json").string()));
  EXPECT_EQ(json[0]["status"], "ok");
  EXPECT_EQ(json[6]["status"], "failed");
}

TEST_F(LineMethodTest, SoundingsOfAnyArrayMakeOneLine) {
  // Wenner, Schlumberger (with errors), dipole-dipole and pole-dipole soundings of two earths,
  // and one file that cannot be read.
  survey_fixture::WriteArraySurvey(root_ / "ARRA");
  // The empty words are filled in below from dir and json. These are named strings because the
  // views do not own their text: a view of a temporary string would dangle before the call.
  std::vector<std::string_view> words = {"interpret", "", "--method", "line", "--json", ""};
  const std::string dir = (root_ / "ARRA").string(), json = file("arrays.json").string();
  words[1] = dir;
  words[5] = json;
  std::ostringstream out, err;
  EXPECT_EQ(RunInterpret(ParseCommandLine(words).interpret, out, err, false), 1);
  EXPECT_NE(err.str().find("5 soundings on the line, 2 layers each"), std::string::npos)
      << err.str();
  const nlohmann::json rows = nlohmann::json::parse(ScriptedMachine::readHostFile(json));
  for (const nlohmann::json& s : rows) {
    SCOPED_TRACE(s["file"].get<std::string>());
    // This is the file that cannot be read, and the reason for the exit status of 1. Its row is
    // passed over before the figures, which a failed sounding does not have.
    if (s["file"] == "ARRA6.CSV") {
      EXPECT_EQ(s["status"], "failed");
      continue;
    }
    EXPECT_EQ(s["status"], "ok");
    EXPECT_EQ(s["method"], "line");
    EXPECT_LT(s["exact_rms_percent"].get<double>(), 1.0);
    // Compares two truths, so it fails both ways: a Schlumberger row without chi2, or a row of
    // another array with one.
    EXPECT_EQ(s["chi2"].is_null(), s["array"] != "schlumberger");  // its readings have errors
    EXPECT_EQ(s["readings"].size(), s["points"].get<std::size_t>());
    EXPECT_GT(s["doi_m"].get<double>(), 1.0);
  }
}

TEST_F(LineMethodTest, BadPriorFilesAreRefusedBeforeAnyWork) {
  struct Case {
    std::string method, layers, text, message;
  };
  const Case cases[] = {
      {"line", "", "99,depth 1,3,fixed", "line 1 \"99,depth 1,3,fixed\": no sounding 99 in "},
      {"line", "", "3,depth 0,3,fixed", "interfaces and layers are counted from 1 at the top"},
      {"blocky", "", "3,thickness 1,3,1.1",
       "what is \"depth N\" or \"resistivity N\" (N from 1), not \"thickness 1\""},
      {"line", "", "3,depth 1,-3,fixed", "the value must be a number above 0, not \"-3\""},
      {"line", "", "3,depth 1,abc,fixed", "line 1 \"3,depth 1,abc,fixed\": the value must be"},
      {"line", "", "3,depth 1,3,0.9",
       "the uncertainty is a factor above 1 (1.05: within 5 %) or \"fixed\", not \"0.9\""},
      {"line", "", "s,w,v,u\n3,depth 1,3",
       "line 2 \"3,depth 1,3\": expected "
       "sounding,what,value,uncertainty (3 fields)"},
      {"blocky", "", "3,resistivity 2,1e7,fixed",
       "a resistivity must be from 0.001 to 1000000 ohm-m"},
      {"line", "3", "3,depth 3,30,fixed", "it needs 4 layers; --layers is 3"},
      {"line", "", "3,depth 8,30,fixed", "depth 8 needs more than 8 layers"},
      {"line", "", "3,depth 2,10,fixed\n3,depth 1,12,1.1", "depth 2 is not below depth 1"},
      {"line", "", "3,depth 1,2,fixed\n3,DEPTH 1,3,1.2",
       "depth 1 of sounding 3 is given on line 1"},
      {"blocky", "", "# nothing\n", "no prior in the file"},
  };
  for (const Case& c : cases) {
    // Opening the stream truncates the file, so each case stands alone in it.
    Write("bad.csv", c.text + "\n");
    std::vector<std::string> words = {"--method", c.method, "--prior", file("bad.csv").string()};
    if (!c.layers.empty()) words.insert(words.end(), {"--layers", c.layers});
    std::string err;
    EXPECT_EQ(Run(words, err), 1) << c.text;
    EXPECT_NE(err.find("--prior " + file("bad.csv").string() + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // Models are not cleared between cases, so once one case writes a model the later ones fail
    // here too: look at the first failure.
    EXPECT_FALSE(AnyModel()) << c.text;
  }
}

TEST_F(LineMethodTest, BlockyTakesItsPriorsAsTermsOfItsFit) {
  Write("hole.csv", "2,depth 1,2.2,fixed\n");
  std::string err;
  EXPECT_EQ(Run({"--method", "blocky", "--prior", file("hole.csv").string(), "--json",
                 file("b.json").string()},
                err),
            0)
      << err;
  const nlohmann::json json =
      nlohmann::json::parse(ScriptedMachine::readHostFile(file("b.json").string()));
  EXPECT_EQ(json[1]["layers"][0]["bottom"].get<double>(), 2.2);
  // The kind of range is chosen by sounding, not by run: sounding 2 has the prior and is
  // linearised, while sounding 1 in the same run is profiled. The prior file's name, though, is
  // among the options of sounding 1 too.
  EXPECT_EQ(json[1]["ranges"], "linearised");
  EXPECT_EQ(json[0]["ranges"], "profiled");
  EXPECT_EQ(json[0]["options"]["prior"], file("hole.csv").string());
}

TEST_F(LineMethodTest, BlockyHoldsAPriorOfASoundingOfAnyArrayWithErrors) {
  // ARRA2.CSV: Schlumberger with two MN/2 segments and 2 % errors, its interface at 6 m.
  survey_fixture::WriteArraySurvey(root_ / "ARRA");
  Write("hole.csv", "2,depth 1,5.5,fixed\n");
  std::vector<std::string_view> words = {"interpret", "", "--method", "blocky",
                                         "--prior",   "", "--json",   ""};
  const std::string dir = (root_ / "ARRA").string(), prior = file("hole.csv").string(),
                    json = file("arrays.json").string();
  words[1] = dir, words[5] = prior, words[7] = json;
  std::ostringstream out, err;
  EXPECT_EQ(RunInterpret(ParseCommandLine(words).interpret, out, err, false), 1);  // ARRA6 fails
  const nlohmann::json rows = nlohmann::json::parse(ScriptedMachine::readHostFile(json));
  // The row is found by its file name, so the test does not depend on the order of the rows; the
  // ASSERT below stops it before end() could be dereferenced.
  const auto held = std::find_if(rows.begin(), rows.end(),
                                 [](const nlohmann::json& s) { return s["file"] == "ARRA2.CSV"; });
  ASSERT_NE(held, rows.end());
  EXPECT_EQ((*held)["array"], "schlumberger");
  EXPECT_EQ((*held)["layers"][0]["bottom"].get<double>(), 5.5);
  EXPECT_EQ((*held)["layers"][0]["priors"], nlohmann::json::array({"bottom"}));
  EXPECT_EQ((*held)["ranges"], "linearised");
  // Held 0.5 m above the truth, the fit with 2 % errors is told as far from its readings.
  EXPECT_GT((*held)["chi2"].get<double>(), 1.0);
  for (const nlohmann::json& s : rows) {
    // The failed file has no fit, so no kind of range is asked of it; the others show that the
    // prior of sounding 2 changes no other sounding's ranges.
    if (s["file"] != "ARRA2.CSV" && s["status"] != "failed") {
      EXPECT_EQ(s["ranges"], "profiled");
    }
  }
}

}  // namespace
}  // namespace survey
