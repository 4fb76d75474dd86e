// Files that no program of ours wrote, loaded through the screens that read them: KELTRA's
// loading of a sounding and MORDAX's table of a layered model. Each loads as the readers' rules
// say or ends in a message; none crashes or runs past an array (the sanitizer build runs these).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "keltra/detail/wenner_filter.h"
#include "keltra/steps.h"
#include "mordax/mordax.h"
#include "platform/error.h"
#include "support/keltra_run.h"

namespace {

namespace fs = std::filesystem;

std::string Lines(int count, const std::string& head) {
  std::string text = head;
  for (int i = 1; i <= count; ++i)
    text += " " + std::to_string(i) + "   " + std::to_string(100 + i) + " \r\n";
  return text;
}

std::string Garbage() {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += static_cast<char>((i * 37 + 11) % 256);
  return bytes;
}

bool Shows(const platform::ScriptedMachine& m, const std::string& text) {
  for (int r = 1; r <= platform::kRows; ++r)
    if (m.row(r).find(text) != std::string::npos) return true;
  return false;
}

TEST(ForeignFiles, SoundingFilesLoadByTheReadersRulesOrAreNamed) {
  struct Case {
    const char* what;
    std::string contents;
    const char* shown;  // on the screen after the number and kind
    int points;         // -1: the sounding is not loaded
    const char* title;
    const char* unit;
  };
  const Case cases[] = {
      {"title with commas", "NORTH, VALLEY, 1\r\nFEET\r\n 5 10\r\n 10 20\r\n 20 30\r\n",
       "Is this the sounding you want ?", 3, "NORTH, VALLEY, 1", "FEET"},
      {"unit neither FEET nor METERS", "T\r\nFURLONGS\r\n 5 10\r\n 10 20\r\n",
       "Is this the sounding you want ?", 2, "T", "FURLONGS"},
      {"1000 point lines", Lines(1000, "T\r\nMETERS\r\n"), "Is this the sounding you want ?", 45,
       "T", "METERS"},
      {"binary garbage", Garbage(), "NORT1.FLD can't be read as a sounding file !!", -1, "", ""},
      {"NaN and INF text read as 0", "T\r\nFEET\r\n NaN 10\r\n 10 INF\r\n 20 30\r\n",
       "Is this the sounding you want ?", 3, "T", "FEET"},
      {"a number of 400 digits", "T\r\nFEET\r\n 5 1" + std::string(399, '0') + "\r\n",
       "NORT1.FLD can't be read as a sounding file !!", -1, "", ""},
      {"a point cut in half", "T\r\nFEET\r\n 5 10\r\n 7",
       "NORT1.FLD can't be read as a sounding file !!", -1, "", ""},
  };
  for (const Case& c : cases) {
    keltra::KeltraRun run;
    keltra::InitWennerFilter(run.keltra.filter);
    run.state().drive = "C:";
    run.state().surveyArea = "NORTH VALLEY";
    run.state().directoryName = "NORTHVAL";
    run.machine.files().makeDirectory("C:\\NORTHVAL");
    platform::ScriptedMachine::writeHostFile(
        run.machine.driveDirectory('C') / "NORTHVAL" / "NORT1.FLD", c.contents);
    run.machine.line("1").keys("F");
    run.runFrom(keltra::kLoadNumberQuestion);
    EXPECT_TRUE(Shows(run.machine, c.shown)) << c.what << "\n" << run.machine.dump();
    const keltra::Sounding& s = run.keltra.sounding;
    if (c.points < 0) {
      EXPECT_FALSE(run.state().loadedFromDisk) << c.what;
      EXPECT_EQ(s.pointCount, 0) << c.what;
      continue;
    }
    EXPECT_EQ(s.pointCount, c.points) << c.what;
    EXPECT_EQ(s.title, c.title) << c.what;
    EXPECT_EQ(run.state().units, c.unit) << c.what;
    if (c.points == 45) {
      EXPECT_EQ(s.spacings[45], 45.0f);
    }

    // Y goes on with the sounding as read: the review, then the unit question or the listing
    // offer, never a crash (a spacing of 0 ends in the handler's message at the digitizing).
    run.machine.keys("YYNNN").keys("N").keys(" ");
    run.runFrom(keltra::kLoadNumberQuestion);
  }
}

TEST(ForeignFiles, LayeredModelFilesGiveATableOrAReason) {
  struct Case {
    const char* what;
    std::string contents;
    const char* shown;
  };
  const std::string threeLayers = " 2   10 \r\n 10   100 \r\n 99999   1000 \r\n";
  const Case cases[] = {
      {"title with commas", "NORTH, VALLEY, 1\r\nMETERS\r\n 3 \r\n" + threeLayers,
       "    NORTH, VALLEY, 1"},
      {"unit neither FEET nor METERS", "T\r\nFURLONGS\r\n 3 \r\n" + threeLayers,
       "     FURLONGS      VALUE"},
      {"1000 lines after three layers", "T\r\nMETERS\r\n 3 \r\n" + threeLayers + Lines(1000, ""),
       "      22.4      1000.0"},
      {"a count of 1000", Lines(1000, "T\r\nMETERS\r\n 1000 \r\n"),
       " NORT1.LYR HAS MORE THAN 50 LAYERS "},
      {"binary garbage", Garbage(), " FILE NORT1.LYR CANNOT BE READ "},
      {"a depth of 400 digits",
       "T\r\nMETERS\r\n 3 \r\n 2 10\r\n 1" + std::string(399, '0') + " 100\r\n 99999 1000\r\n",
       " NORT1.LYR HOLDS A DEPTH OR RESISTIVITY THAT IS NOT USABLE "},
      {"NaN and INF text", "T\r\nMETERS\r\n 3 \r\n 2 NaN\r\n 10 INF\r\n 99999 1000\r\n",
       " NORT1.LYR HOLDS A DEPTH OR RESISTIVITY THAT IS NOT USABLE "},
  };
  for (const Case& c : cases) {
    platform::ScriptedMachine m;
    fs::create_directories(m.driveDirectory('C') / "NORTH");
    m.writeHostFile(m.driveDirectory('C') / "NORTH" / "NORT1.LYR", c.contents);
    m.keys("N").keys(" ").keys("C\r").keys("\r");  // no printer, presets, drive C, NORTH, the file
    EXPECT_THROW(mordax::Run(m.machine()), platform::ScriptExhausted) << c.what;
    EXPECT_TRUE(Shows(m, c.shown)) << c.what << "\n" << m.dump();
  }
}

}  // namespace
