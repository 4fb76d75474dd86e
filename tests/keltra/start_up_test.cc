/*
 * Runs the program's first steps on scripted displays and checks the title screen, the choice of
 * graphics mode, the dump driver and the exit when no graphics are found. Control goes from the
 * title to the display check and on to the drive menu, or ends after a key if no mode works.
 * runFrom returns the name of the step left waiting for keys, or an empty string once the program
 * has ended.
 */
#include "keltra/keltra.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/version.h"
#include "support/keltra_run.h"

namespace keltra {
namespace {

TEST(StartUp, TitleScreenIsCentredHighlightedWithTheVersionOnRow22) {
  KeltraRun run;
  EXPECT_EQ(run.runFrom(kStartUp), "StartUp");
  auto& m = run.machine;
  // The build's version, centred, with a highlighted blank at each end.
  const std::string version = " Version " + std::string(platform::kVersion) + " ";
  // find counts from 0 and the search skips the leading blank, so the result is also that blank's
  // own column counted from 1.
  const std::size_t column = m.row(22).find(version.substr(1));
  ASSERT_NE(column, std::string::npos) << m.row(22);
  // A line of 16 characters leaves 80 - 16 = 64, so column must be 32; an odd remainder such as 65
  // allows 32 or 33.
  const int offCentre = 2 * static_cast<int>(column) - (80 - static_cast<int>(version.size()));
  EXPECT_LE(std::abs(offCentre), 1) << m.row(22);
  EXPECT_EQ(m.cell(22, static_cast<int>(column)), (platform::Cell{' ', 0, 7}));
  // Row 6: one line of capitals with a blank at each end, centred and highlighted.
  std::string title = m.row(6);
  std::size_t first = title.find_first_not_of(' ');
  std::size_t last = title.find_last_not_of(' ');
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(m.cell(6, static_cast<int>(first)).bg, 7);     // the leading blank
  // last counts from 0, so the final letter is in column last + 1 and the blank after it in last +
  // 2.
  EXPECT_EQ(m.cell(6, static_cast<int>(last) + 2).bg, 7);  // the trailing blank
  for (char c : title) EXPECT_TRUE(c == ' ' || (c >= 'A' && c <= 'Z')) << title;
  for (int r = 10; r <= 20; r += 2) EXPECT_NE(m.row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(m.text(25, 26, 27), " Press Any Key to Continue ");
  EXPECT_EQ(m.cell(1, 1), (platform::Cell{' ', 7, 1}));
  EXPECT_FALSE(m.screen().cursorVisible());
  EXPECT_EQ(run.keltra.filter.coefficientCount, 14);  // the filter set is filled first
}

TEST(StartUp, DisplayCheckFindsTheFirstModeAndStartsItsDumpDriver) {
  struct Case {
    const char* display;
    const char* type;
    bool driver;
  };
  const Case cases[] = {{"E", "E", true}, {"M", "M", false}, {"C", "C", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    KeltraRun run;
    run.machine.setDisplay(c.display);
    EXPECT_EQ(std::string(DisplayCheck(run.keltra).name), "DiskDriveMenu");
    EXPECT_EQ(DisplayLetter(run.state().displayType), c.type);
    EXPECT_EQ(run.machine.shell().dumpDriverInstalled(), c.driver);
    EXPECT_EQ(run.machine.screen().mode(), platform::DisplayMode::kText);
    EXPECT_EQ(run.machine.text(10, 30, 19), " PLEASE WAIT ..... ");
    // The letter completes EGA, MGA or CGA. The line is expected for M as well, where no driver is
    // started.
    std::string loading = " LOADING " + std::string(c.type) + "GA GRAPHICS PRINTER DRIVER. ";
    EXPECT_EQ(run.machine.text(12, 21, 38), loading);
    EXPECT_EQ(run.machine.beeps(), 0);
  }
}

TEST(StartUp, DetectDisplayTriesTheModesInOrderAndLeavesTheOneThatWorked) {
  struct Case {
    const char* display;
    const char* type;
    platform::DisplayMode mode;
  };
  const Case cases[] = {{"E", "E", platform::DisplayMode::kEga},
                        {"M", "M", platform::DisplayMode::kMono},
                        {"C", "C", platform::DisplayMode::kCga},
                        {"N", "N", platform::DisplayMode::kText}};
  for (const Case& c : cases) {
    KeltraRun run;
    run.machine.setDisplay(c.display);
    EXPECT_FALSE(DetectDisplay(run.keltra));
    EXPECT_EQ(DisplayLetter(run.state().displayType), c.type);
    // Detection stays in the mode it found, unlike DisplayCheck, which goes back to text; with
    // none found the screen is in text mode.
    EXPECT_EQ(run.machine.screen().mode(), c.mode);
  }
}

TEST(StartUp, WithoutGraphicsTheProgramSaysSorryAndEnds) {
  KeltraRun run;
  run.machine.setDisplay("N");
  EXPECT_EQ(run.runFrom(kDisplayCheck), "DisplayCheck");
  auto& m = run.machine;
  EXPECT_EQ(m.beeps(), 1);
  EXPECT_EQ(m.text(10, 14, 52), " SORRY, PROPER GRAPHICS INTERFACE NOT AVAILABLE ... ");
  EXPECT_EQ(m.text(12, 26, 27), " CAN'T USE THIS PROGRAM !. ");
  EXPECT_EQ(m.text(25, 26, 27), " Press Any Key to Continue ");
  EXPECT_FALSE(m.shell().dumpDriverInstalled());

  // The first run has no key and stays on the message; this one supplies a key, so the program
  // clears the row and ends.
  KeltraRun ending;
  ending.machine.setDisplay("N");
  ending.machine.keys(" ");
  EXPECT_EQ(ending.runFrom(kDisplayCheck), "");
  EXPECT_EQ(ending.machine.row(10), std::string(80, ' '));
  EXPECT_EQ(ending.machine.keysLeft(), 0u);
}

TEST(KeltraRun, WalksFromTheTitleToTheQuestionOfQuitting) {
  platform::ScriptedMachine m;
  // The keys pass the title, choose drive C, pick 4 from the menu and confirm quitting. An empty
  // queue and no beeps show that none was refused.
  m.keys(" ").keys("c").keys("4").keys("y");
  EXPECT_EQ(keltra::Run(m.machine()), 0);
  EXPECT_EQ(m.keysLeft(), 0u);
  EXPECT_EQ(m.beeps(), 0);
  EXPECT_TRUE(m.shell().dumpDriverInstalled());
}

}  // namespace
}  // namespace keltra
