// One rule for a file name's sounding number and for a survey area's directory name: KELTRA's
// loading from the file list and keltra-survey's reading of a directory must agree, case by case.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "keltra/detail/sounding_names.h"
#include "keltra/load_screens.h"
#include "keltra/steps.h"
#include "platform/devices.h"
#include "platform/scripted/scripted_machine.h"
#include "support/keltra_run.h"
#include "survey/files/survey_directory.h"

namespace {

namespace fs = std::filesystem;

struct NameCase {
  const char* area;       // the survey area as typed
  const char* directory;  // its directory name
  const char* file;       // the one sounding file in it
  const char* number;     // the sounding number that file stands for
};

const NameCase kNameCases[] = {
    {"North Valley", "NORTHVAL", "NORT12B.FLD", "12B"},
    {"North Valley", "NORTHVAL", "NORT.FLD", ""},  // the prefix alone: no number
    {"North Valley", "NORTHVAL", "AB.FLD", "AB"},  // other origin: the whole name
    {"North Valley", "NORTHVAL", "XYZ7.DGT", "XYZ7"},
    {"A-B", "AB", "AB.FLD", ""},  // a name as short as the prefix
    {"A-B", "AB", "ABX.FLD", "X"},
    {"Lake 7", "LAKE7", "LAKE7.FLD", "7"},
    {"  bay ", "BAY", "BAY12.DGT", "12"},
};

// The number KELTRA gives the file when it is loaded from the list (FILE, the first name).
std::string NumberInKeltra(const NameCase& c) {
  keltra::KeltraRun run;
  run.inSurveyArea(c.directory);
  run.state().surveyArea = c.area;
  platform::ScriptedMachine::writeHostFile(run.machine.driveDirectory('C') / c.directory / c.file,
                                           "T\r\nMETERS\r\n1  10\r\n2  20\r\n");
  run.machine.line("FILE").key(platform::key::kEnter);
  EXPECT_EQ(run.runFrom(keltra::kLoadNumberQuestion), "LoadNumberQuestion") << c.file;
  EXPECT_EQ(run.keltra.sounding.fileName, c.file);
  return run.keltra.sounding.soundingNumber;
}

// The number keltra-survey gives the file when it reads the directory.
std::string NumberInSurvey(const NameCase& c, const fs::path& root) {
  const fs::path directory = root / c.directory;
  fs::create_directories(directory);
  platform::ScriptedMachine::writeHostFile(directory / c.file, "T\r\nMETERS\r\n1  10\r\n");
  const survey::SurveyFiles files(directory);
  const std::vector<survey::SoundingFile> found =
      survey::FindSoundings(files, survey::SurveyDirectoryName(directory));
  fs::remove_all(directory);
  if (found.size() != 1) {
    ADD_FAILURE() << c.file << ": " << found.size() << " soundings found";
    return "?";
  }
  return found.front().number;
}

TEST(SoundingNames, KeltraAndKeltraSurveyGiveOneNumberAndOneDirectoryName) {
  const fs::path root =
      fs::temp_directory_path() / ("sounding-names-" + std::to_string(::getpid()));
  for (const NameCase& c : kNameCases) {
    EXPECT_EQ(keltra::SurveyAreaDirectoryName(c.area), c.directory) << c.area;
    EXPECT_EQ(survey::SurveyDirectoryName(root / c.directory), c.directory);
    EXPECT_EQ(NumberInKeltra(c), c.number) << c.file << " in " << c.directory;
    EXPECT_EQ(NumberInSurvey(c, root), c.number) << c.file << " in " << c.directory;
  }
  fs::remove_all(root);
}

}  // namespace
