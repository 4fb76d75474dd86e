#include "keltra/error_handler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "keltra/steps.h"
#include "support/keltra_run.h"

namespace keltra {
namespace {

// What the handler did to the screen that was showing.
enum class Screen { kUntouched, kTextScreen, kClearedInForce, kDrawnOver };

struct Row {
  int number;
  int code;
  std::function<void(ProgramState&)> markers;
  ErrorSite site;
  const char* resume;  // "" when the probe goes on with its next step
  int row, column;
  const char* message;
  Screen screen;
  int beeps;
  std::function<bool(const ProgramState&)> markersAfter;
};

void NoMarkers(ProgramState&) {}
bool Unchanged(const ProgramState&) { return true; }

TEST(ErrorHandler, EachRowShowsItsMessageResumesAndSetsItsMarkers) {
  const Row rows[] = {
      {1, 5, [](ProgramState& s) { s.displayProbe = true; }, ErrorSite::kProbe, "", 0, 0, "",
       Screen::kUntouched, 0, [](const ProgramState& s) { return s.modeTestFailed; }},
      {2, 11, NoMarkers, ErrorSite::kStep, "MainMenu", 16, 21, " Division by Zero !",
       Screen::kTextScreen, 1, Unchanged},
      {3, 25, NoMarkers, ErrorSite::kStep, "MainMenu", 10, 10, " PRINTER trouble! .....",
       Screen::kTextScreen, 1, Unchanged},
      {4, 57, NoMarkers, ErrorSite::kProbe, "DiskDriveMenu", 16, 21,
       "Unformatted disk in selected drive!", Screen::kClearedInForce, 1, Unchanged},
      {5, 64, NoMarkers, ErrorSite::kStep, "LoadAreaQuestion", 0, 0, "", Screen::kUntouched, 1,
       Unchanged},
      {6, 68, [](ProgramState& s) { s.driveProbe = true; }, ErrorSite::kProbe, "DiskDriveMenu", 16,
       21, "Drive (Q:) not found", Screen::kDrawnOver, 1, Unchanged},
      {7, 76, [](ProgramState& s) { s.directoryTest = DirectoryTest::kSurveyArea; },
       ErrorSite::kProbe, "", 0, 0, "", Screen::kUntouched, 0,
       [](const ProgramState& s) { return s.directoryTest == DirectoryTest::kNone; }},
      {7, 75, [](ProgramState& s) { s.directoryTest = DirectoryTest::kSurveyArea; },
       ErrorSite::kProbe, "", 0, 0, "", Screen::kUntouched, 0,
       [](const ProgramState& s) { return s.directoryTest == DirectoryTest::kNone; }},
      {8, 75, [](ProgramState& s) { s.directoryTest = DirectoryTest::kLoading; }, ErrorSite::kProbe,
       "LoadNumberQuestion", 0, 0, "", Screen::kUntouched, 0,
       [](const ProgramState& s) { return s.directoryTest == DirectoryTest::kNone; }},
      {9, 70, NoMarkers, ErrorSite::kStep, "MainMenu", 10, 20, " DISK WRITE PROTECTED ?",
       Screen::kClearedInForce, 1, Unchanged},
      {10, 71, [](ProgramState& s) { s.driveProbe = true; }, ErrorSite::kProbe, "DiskDriveMenu", 16,
       21, "Drive (Q:) NOT READY, Door Open or No Disk in Drive!", Screen::kDrawnOver, 1,
       Unchanged},
      {11, 53, [](ProgramState& s) { s.driveProbe = true; }, ErrorSite::kProbe, "", 0, 0, "",
       Screen::kUntouched, 0, [](const ProgramState& s) { return s.driveProbe; }},
      {12, 53, [](ProgramState& s) { s.fileExistenceTest = true; }, ErrorSite::kProbe, "", 0, 0, "",
       Screen::kUntouched, 0, [](const ProgramState& s) { return !s.fileExistenceTest; }},
      {13, 53, NoMarkers, ErrorSite::kStep, "LoadNumberQuestion", 10, 16, "File NOT FOUND ....",
       Screen::kClearedInForce, 1, Unchanged},
      {14, 27, NoMarkers, ErrorSite::kStep, "MainMenu", 1, 1,
       "Can't do what you want. Error number =  27  0 ", Screen::kTextScreen, 0, Unchanged},
      {14, 24, NoMarkers, ErrorSite::kStep, "MainMenu", 1, 1,
       "Can't do what you want. Error number =  24  0 ", Screen::kTextScreen, 0, Unchanged},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("row " + std::to_string(r.number) + ", code " + std::to_string(r.code));
    KeltraRun run;
    platform::Console& console = run.machine.console();
    console.setColours(14, 4);
    console.clear();
    console.locate(3, 3);
    console.print("#");
    run.state().drive = "Q:";
    r.markers(run.state());
    ProgramState before = run.state();
    run.machine.keys("k");  // for PressAnyKey

    std::optional<Step> resume = HandleError(run.keltra, r.code, 0, r.site);

    EXPECT_EQ(resume ? std::string(resume->name) : std::string(), r.resume);
    EXPECT_EQ(run.machine.beeps(), r.beeps);
    bool shown = *r.message != '\0';
    EXPECT_EQ(run.machine.keysLeft(), shown ? 0u : 1u) << "PressAnyKey after every message";
    if (shown) {
      std::string message = r.message;
      EXPECT_EQ(run.machine.text(r.row, r.column, static_cast<int>(message.size())), message)
          << run.machine.dump();
      EXPECT_EQ(run.machine.text(25, 26, 27), " Press Any Key to Continue ");
    }
    const platform::Cell& probe = run.machine.cell(3, 3);
    switch (r.screen) {
      case Screen::kUntouched:
      case Screen::kDrawnOver: EXPECT_EQ(probe, (platform::Cell{'#', 14, 4})); break;
      case Screen::kTextScreen: EXPECT_EQ(probe, (platform::Cell{' ', 7, 1})); break;
      case Screen::kClearedInForce: EXPECT_EQ(probe, (platform::Cell{' ', 14, 4})); break;
    }
    EXPECT_TRUE(r.markersAfter(run.state()));
    if (r.screen == Screen::kUntouched && !shown) {
      EXPECT_EQ(run.machine.row(25), std::string(80, ' '));
    }
    EXPECT_EQ(run.state().drive, before.drive);
  }
}

TEST(ErrorHandler, LocationNumberShowsInTheGenericMessage) {
  KeltraRun run;
  run.machine.keys("k");
  EXPECT_EQ(ErrorHandler(run.keltra, 52, 1234).name, std::string("MainMenu"));
  EXPECT_EQ(run.machine.text(1, 1, 49), "Can't do what you want. Error number =  52  1234 ");
}

// A marker left from an earlier check does not silence a real failure away from a probe: a 76
// while saving under a stale "dir" shows the generic message instead of being skipped as if the
// save had worked, and a stale "LOD" does not jump to loading.
TEST(ErrorHandler, ProbeRowsDoNotMatchAwayFromAProbe) {
  struct Case {
    int code;
    std::function<void(ProgramState&)> markers;
    const char* resume;
    const char* message;
    int row, column;
  };
  const Case cases[] = {
      {76, [](ProgramState& s) { s.directoryTest = DirectoryTest::kSurveyArea; }, "MainMenu",
       "Can't do what you want. Error number =  76  0 ", 1, 1},
      {75, [](ProgramState& s) { s.directoryTest = DirectoryTest::kLoading; }, "MainMenu",
       "Can't do what you want. Error number =  75  0 ", 1, 1},
      {5, [](ProgramState& s) { s.displayProbe = true; }, "MainMenu",
       "Can't do what you want. Error number =  5  0 ", 1, 1},
      {53, [](ProgramState& s) { s.fileExistenceTest = true; }, "LoadNumberQuestion",
       "File NOT FOUND ....", 10, 16},
      {53, [](ProgramState& s) { s.driveProbe = true; }, "LoadNumberQuestion",
       "File NOT FOUND ....", 10, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    KeltraRun run;
    c.markers(run.state());
    ProgramState before = run.state();
    run.machine.keys("k");
    Step resume = ErrorHandler(run.keltra, c.code, 0);
    EXPECT_EQ(std::string(resume.name), c.resume);
    std::string message = c.message;
    EXPECT_EQ(run.machine.text(c.row, c.column, static_cast<int>(message.size())), message);
    // The markers stay for their own probe to use and change.
    EXPECT_EQ(run.state().directoryTest, before.directoryTest);
    EXPECT_EQ(run.state().fileExistenceTest, before.fileExistenceTest);
    EXPECT_FALSE(run.state().modeTestFailed);
  }
}

Step DividesByZero(Keltra& keltra) {
  keltra.state.typedIn = true;
  keltra.state.loadedFromDisk = true;
  keltra.state.units = "FEET";
  throw platform::MachineError(platform::errc::kDivisionByZero);
}

TEST(ErrorHandler, TheLoopHandsAFailureToTheHandlerAndResumesAtItsScreen) {
  KeltraRun run;
  run.machine.keys("k");
  EXPECT_EQ(run.runFrom(Step{DividesByZero, "DividesByZero"}), "MainMenu");
  EXPECT_EQ(run.machine.beeps(), 1);
  // The MainMenu is entered as if normally: the per-sounding flags are cleared.
  EXPECT_EQ(run.machine.text(7, 34, 11), " MAIN MENU ");
  EXPECT_FALSE(run.state().typedIn);
  EXPECT_FALSE(run.state().loadedFromDisk);
  EXPECT_TRUE(run.state().units.empty());
}

TEST(ErrorHandler, ProbeRunsTheOperationAndLetsThePlainOutcomeThrough) {
  KeltraRun run;
  bool ran = false;
  EXPECT_FALSE(Probe(run.keltra, [&] { ran = true; }).resume);
  EXPECT_TRUE(ran);
  run.state().directoryTest = DirectoryTest::kSurveyArea;
  EXPECT_FALSE(Probe(run.keltra, [] { throw platform::MachineError(76); }).resume);
  EXPECT_EQ(run.state().directoryTest, DirectoryTest::kNone);
}

}  // namespace
}  // namespace keltra
