// The output options never write over a file of the survey, a file the command reads, or (without
// --force) a file they did not write: the refusals as a table, and the real commands refusing
// before any work.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/survey_fixture.h"
#include "survey/command_line.h"
#include "survey/files/output_guard.h"
#include "survey/interpret_command.h"
#include "survey/report_command.h"
#include "survey/section/section_drawing.h"
#include "survey/section/section_picture.h"
#include "survey/section_command.h"

namespace survey {
namespace {

namespace fs = std::filesystem;

// Checks the guard on output files at two levels: WhyNotWriteOver asked directly, and the
// interpret, report and section commands run for real. The fixture builds a survey directory and,
// mostly beside it, files in the tool's own formats, foreign files with the same extensions, and
// links. One test walks a table of outputs over these files, one runs each command over its own
// earlier output, and one checks that refused commands return 2 and leave the files as they were.
// ReadAll and Write use plain streams, so the guard plays no part in setting up or checking.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The least a picture needs: one shape from (1,1) to (3,3), well inside the 8 by 8 canvas the
// tests draw it on.
std::vector<Shape> Dot() {
  Shape dot;
  dot.x0 = dot.y0 = 1;
  dot.x1 = dot.y1 = 3;
  return {dot};
}

// Each test gets its own tree, named by process and test, so tests running side by side cannot
// meet. The links are made last, after the files they name; a hard link cannot be made to a file
// that does not exist yet.
class OutputGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("output-guard-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    survey_fixture::WriteSurvey(root_ / "NORTHVAL");
    Write(root_ / "ours.csv", "file,title,points,layers,passes\r\nNORT1.FLD,A,9,3,2\r\n");
    Write(root_ / "ours.json", "[\n  {\n    \"file\": \"NORT1.FLD\"\n  }\n]\n");
    Write(root_ / "empty-run.json", "[]\n");
    Write(root_ / "ours.png", ShapesToPng(Dot(), 8, 8));
    Write(root_ / "ours.svg", ShapesToSvg(Dot(), 8, 8));
    // The mark in the head is what this page has and page.html lacks; both start with the same
    // doctype, so that line alone cannot tell a report from a foreign page.
    Write(root_ / "ours.html", "<!DOCTYPE html>\n<html>\n<head>\n" + std::string(kHtmlMarkMeta));
    Write(root_ / "notes.csv", "client,phone\nAcme,555\n");
    Write(root_ / "list.json", "[1, 2, 3]\n");
    // Starts with the genuine PNG signature, so the table shows that being a PNG is not enough to
    // pass for a section picture.
    Write(root_ / "photo.png", "\x89PNG\r\n\x1a\nsomeone else's picture");
    Write(root_ / "drawing.svg", "<?xml version=\"1.0\"?>\n<svg></svg>\n");
    Write(root_ / "page.html", "<!DOCTYPE html>\n<html><body>minutes</body></html>\n");
    Write(root_ / "empty.csv", "");
    Write(root_ / "positions.txt", "1,0\n2,50\n");
    Write(root_ / "NORTHVAL" / "notes.json", "{\"kept\": true}\n");
    Write(root_ / "contval.dat", "10\n100\n");
    // The two links point in opposite directions: link.csv lies outside the survey and names a
    // sounding in it, planted.html lies inside and names a page outside. The table expects the
    // first to be refused and the second allowed.
    fs::create_symlink(root_ / "NORTHVAL" / "NORT1.FLD", root_ / "link.csv");
    fs::create_symlink(root_ / "page.html", root_ / "NORTHVAL" / "planted.html");
    // A hard link shares no part of its name with positions.txt, so comparing paths would miss
    // that both are one file.
    fs::create_hard_link(root_ / "positions.txt", root_ / "hard.svg");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(OutputGuardTest, RefusesWhatItMustNotWriteOverAndAllowsItsOwnFiles) {
  struct Case {
    const char* option;
    const char* file;  // under the test's directory
    OutputKind kind;
    bool force;
    const char* refusal;  // a piece of the reason; empty: allowed
  };
  constexpr auto kCsv = OutputKind::kCsvTable;
  constexpr auto kJson = OutputKind::kJsonResults;
  constexpr auto kPicture = OutputKind::kPicture;
  constexpr auto kHtml = OutputKind::kHtmlReport;
  const Case cases[] = {
      // Files of the survey, with --force too, existing or not, in any letter case.
      {"--json", "NORTHVAL/NORT1.FLD", kJson, true, "sounding or model file (.FLD)"},
      {"--csv", "NORTHVAL/NORT2.DGT", kCsv, false, "sounding or model file (.DGT)"},
      {"--csv", "NORTHVAL/nort1.lyr", kCsv, true, "sounding or model file (.LYR)"},
      {"-o", "elsewhere.fld", kPicture, true, "sounding or model file (.FLD)"},
      {"--csv", "NORTHVAL/table.csv", kCsv, true, "where a .CSV file is a sounding"},
      {"--csv", "NORTHVAL/NORT7.txt", kCsv, false, "where a .TXT file is a sounding"},
      {"--json", "NORTHVAL/NORT7.Tsv", kJson, true, "where a .TSV file is a sounding"},
      {"--json", "NORTHVAL/NORT7.ohm", kJson, true, "where a .OHM file is a sounding"},
      {"--csv", "NORTHVAL/../NORTHVAL/x.csv", kCsv, true, "where a .CSV file is a sounding"},
      {"--csv", "contval.dat", kCsv, true, "contour values file"},
      {"-o", "CONTVAL.DAT", kHtml, true, "contour values file"},
      // A link is followed to what it names; one in the survey directory is replaced, as the
      // writes do there, and what it names is left alone.
      {"--csv", "link.csv", kCsv, true, "sounding or model file (.FLD)"},
      {"-o", "NORTHVAL/planted.html", kHtml, false, ""},
      // An input of the command, by its name or a hard link to it.
      {"-o", "positions.txt", kPicture, true, "the --positions file this command reads"},
      {"-o", "hard.svg", kPicture, true, "the --positions file this command reads"},
      // Files that merely look foreign: refused, written with --force.
      {"--csv", "notes.csv", kCsv, false, "not a CSV table that keltra-survey wrote"},
      {"--csv", "notes.csv", kCsv, true, ""},
      {"--csv", "ours.json", kCsv, false, "not a CSV table"},
      {"--json", "list.json", kJson, false, "not a JSON of interpretations"},
      {"--json", "ours.csv", kJson, false, "not a JSON of interpretations"},
      {"--json", "NORTHVAL/notes.json", kJson, false, "not a JSON of interpretations"},
      {"-o", "photo.png", kPicture, false, "not a section picture"},
      {"-o", "drawing.svg", kPicture, false, "not a section picture"},
      {"-o", "page.html", kHtml, false, "not a report"},
      {"-o", "ours.svg", kHtml, false, "not a report"},
      {"-o", "page.html", kHtml, true, ""},
      // Our own files, new files and empty ones.
      {"--csv", "ours.csv", kCsv, false, ""},
      {"--json", "ours.json", kJson, false, ""},
      {"--json", "empty-run.json", kJson, false, ""},
      {"-o", "ours.png", kPicture, false, ""},
      {"-o", "ours.svg", kPicture, false, ""},
      {"-o", "ours.html", kHtml, false, ""},
      {"--csv", "empty.csv", kCsv, false, ""},
      {"--csv", "new.csv", kCsv, false, ""},
      {"--json", "NORTHVAL/results.json", kJson, false, ""},
      {"-o", "NORTHVAL/report.html", kHtml, false, ""},
  };
  // This input is given with every row of the table, so rows about other files also show that it
  // does not cause a refusal where it should not.
  const InputFile inputs[] = {{"--positions", root_ / "positions.txt"}};
  for (const Case& c : cases) {
    const OutputFile output[] = {{c.option, root_ / c.file, c.kind}};
    const auto why = WhyNotWriteOver(root_ / "NORTHVAL", output, inputs, c.force);
    const std::string context = std::string(c.option) + " " + c.file + (c.force ? " --force" : "");
    // An empty refusal expects no reason at all; the continue keeps such rows from the checks
    // below, which read the reason.
    if (*c.refusal == '\0') {
      EXPECT_FALSE(why) << context << ": " << why.value_or("");
      continue;
    }
    ASSERT_TRUE(why) << context;
    EXPECT_NE(why->find(c.refusal), std::string::npos) << context << ": " << *why;
    // The message must name the path as it was given, not what it leads to: for link.csv it says
    // "--csv over" and the path of link.csv, though the reason speaks of the .FLD file behind it.
    EXPECT_NE(why->find(std::string(c.option) + " over " + (root_ / c.file).string()),
              std::string::npos)
        << *why;
  }
  // Two outputs on one file, by name or through a link.
  fs::create_symlink(root_ / "both.csv", root_ / "both.json");
  // Neither output exists yet: both.csv was never written, so both.json is a link to nothing. The
  // clash has to be found from where the link leads, not by comparing existing files.
  const OutputFile twice[] = {{"--csv", root_ / "both.csv", kCsv},
                              {"--json", root_ / "both.json", kJson}};
  // Force is on and there are no inputs, so the refusal can come only from the clash, which force
  // does not lift. The later output, --json, is the one refused.
  const auto why = WhyNotWriteOver(root_ / "NORTHVAL", twice, {}, true);
  ASSERT_TRUE(why);
  EXPECT_NE(why->find("will not write --json over"), std::string::npos) << *why;
  EXPECT_NE(why->find("it is the --csv file too"), std::string::npos) << *why;
}

// What each command writes is what a later run takes for its own.
TEST_F(OutputGuardTest, EachCommandsOutputIsKnownForItsOwnAgain) {
  EXPECT_TRUE(LooksLikeOutput(ShapesToPng(Dot(), 8, 8), OutputKind::kPicture));
  EXPECT_TRUE(LooksLikeOutput(ShapesToSvg(Dot(), 8, 8), OutputKind::kPicture));
  const fs::path survey = root_ / "NORTHVAL";
  std::ostringstream out, err;
  InterpretCommand interpret;
  interpret.directory = survey.string();
  // A dry run still writes the table and the JSON, which is what the next checks read.
  interpret.dryRun = true;
  interpret.jobs = 2;
  interpret.csvPath = (root_ / "run.csv").string();
  interpret.jsonPath = (root_ / "run.json").string();
  RunInterpret(interpret, out, err, false);
  EXPECT_TRUE(LooksLikeOutput(ReadAll(root_ / "run.csv"), OutputKind::kCsvTable));
  EXPECT_TRUE(LooksLikeOutput(ReadAll(root_ / "run.json"), OutputKind::kJsonResults));
  interpret.dryRun = false;
  // The second run finds run.csv and run.json in place and has no force, so it gets through only
  // if the guard knows them for its own.
  RunInterpret(interpret, out, err, false);
  EXPECT_EQ(err.str().find("will not write"), std::string::npos) << err.str();
  ReportCommand report;
  report.directory = survey.string();
  report.output = (root_ / "run.html").string();
  RunReport(report, err);
  // The first call creates run.html and this one has to write over it.
  RunReport(report, err);
  EXPECT_TRUE(LooksLikeOutput(ReadAll(root_ / "run.html"), OutputKind::kHtmlReport));
  SectionCommand section;
  section.directory = survey.string();
  section.output = (root_ / "run.svg").string();
  section.format = PictureFormat::kSvg;
  EXPECT_EQ(RunSection(section, err), 0) << err.str();
  EXPECT_EQ(RunSection(section, err), 0) << err.str();
  // The stream has gathered the messages of all three commands, so this covers the report's second
  // run too, whose return value is not looked at.
  EXPECT_EQ(err.str().find("will not write"), std::string::npos) << err.str();
}

// A refusal comes before any work: the sounding is untouched and no model is written.
TEST_F(OutputGuardTest, CommandsRefuseBeforeAnyWork) {
  const fs::path survey = root_ / "NORTHVAL";
  const std::string field = ReadAll(survey / "NORT1.FLD");
  for (const char* option : {"--csv", "--json"}) {
    std::vector<std::string> words = {"interpret", survey.string(), option,
                                      (survey / "NORT1.FLD").string(), "--force"};
    // The views point into the strings in words, which must stay alive and unchanged while the
    // command line is parsed.
    std::vector<std::string_view> views(words.begin(), words.end());
    const InterpretCommand command = ParseCommandLine(views).interpret;
    // Makes sure the option was really parsed; otherwise the refusal below might come from a
    // missing --force and would not show that a sounding is refused even with it.
    EXPECT_TRUE(command.force);
    std::ostringstream out, err;
    EXPECT_EQ(RunInterpret(command, out, err, false), 2);
    EXPECT_NE(err.str().find("will not write " + std::string(option)), std::string::npos)
        << err.str();
    EXPECT_EQ(out.str(), "");  // no table: nothing was interpreted
    EXPECT_EQ(ReadAll(survey / "NORT1.FLD"), field);
    // The command is not a dry run, so an interpretation that had gone ahead could have left a
    // model here.
    EXPECT_FALSE(fs::exists(survey / "NORT1.LYR"));
  }
  std::ostringstream err;
  SectionCommand section;
  section.directory = survey.string();
  section.output = (root_ / "photo.png").string();
  // Neither this command nor the report below sets force, and both targets are foreign files,
  // which is enough for a refusal.
  EXPECT_EQ(RunSection(section, err), 2);
  ReportCommand report;
  report.directory = survey.string();
  report.output = (root_ / "page.html").string();
  EXPECT_EQ(RunReport(report, err), 2);
  EXPECT_EQ(ReadAll(root_ / "page.html"), "<!DOCTYPE html>\n<html><body>minutes</body></html>\n");
  // Both commands wrote to this stream; the path in the text picks out the section's refusal.
  EXPECT_NE(err.str().find("will not write -o over " + (root_ / "photo.png").string()),
            std::string::npos)
      << err.str();
}

}  // namespace
}  // namespace survey
