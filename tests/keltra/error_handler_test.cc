/*
 * Checks how HandleError answers machine error codes, called directly, from the step loop and from
 * Probe. The tables pair a code and a probe kind with the step to resume at and the effect on
 * screen and key script. Each table case gets a fresh KeltraRun, and its keys are scripted before
 * the call, because a message that waits for a key takes it from that script. The last two tests
 * throw MachineError from a step and from a probed operation and follow the outcome back.
 */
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
  // Shown in the trace alone. Numbers 4, 7 and 13 stand twice, since more than one code or probe
  // leads to the same answer.
  int number;
  int code;
  std::optional<ProbeKind> probe;  // none: a failure of a step
  const char* resume;              // "" when the probe goes on with its next step
  int row, column;
  const char* message;
  Screen screen;
  int beeps;
};

constexpr std::optional<ProbeKind> kStep = std::nullopt;

TEST(ErrorHandler, EachRowShowsItsMessageAndResumes) {
  const Row rows[] = {
      {1, 5, ProbeKind::kGraphicsMode, "", 0, 0, "", Screen::kUntouched, 0},
      {2, 11, kStep, "MainMenu", 16, 21, " Division by Zero !", Screen::kTextScreen, 1},
      {3, 25, kStep, "MainMenu", 10, 10, " PRINTER trouble! .....", Screen::kTextScreen, 1},
      {4, 57, ProbeKind::kDrive, "DiskDriveMenu", 16, 21, "Unformatted disk in selected drive!",
       Screen::kClearedInForce, 1},
      {4, 57, kStep, "DiskDriveMenu", 16, 21, "Unformatted disk in selected drive!",
       Screen::kClearedInForce, 1},
      {5, 64, kStep, "LoadAreaQuestion", 0, 0, "", Screen::kUntouched, 1},
      {6, 68, ProbeKind::kDrive, "DiskDriveMenu", 16, 21, "Drive (Q:) not found",
       Screen::kDrawnOver, 1},
      {7, 76, ProbeKind::kDirectory, "", 0, 0, "", Screen::kUntouched, 0},
      {7, 75, ProbeKind::kDirectory, "", 0, 0, "", Screen::kUntouched, 0},
      {8, 70, kStep, "MainMenu", 10, 20, " DISK WRITE PROTECTED ?", Screen::kClearedInForce, 1},
      {9, 71, ProbeKind::kDrive, "DiskDriveMenu", 16, 21,
       "Drive (Q:) NOT READY, Door Open or No Disk in Drive!", Screen::kDrawnOver, 1},
      {10, 53, ProbeKind::kDrive, "", 0, 0, "", Screen::kUntouched, 0},
      {11, 53, ProbeKind::kFile, "", 0, 0, "", Screen::kUntouched, 0},
      {12, 53, kStep, "LoadNumberQuestion", 10, 16, "File NOT FOUND ....", Screen::kClearedInForce,
       1},
      {13, 27, kStep, "MainMenu", 1, 1, "Can't do what you want. Error number =  27  0 ",
       Screen::kTextScreen, 0},
      {13, 24, kStep, "MainMenu", 1, 1, "Can't do what you want. Error number =  24  0 ",
       Screen::kTextScreen, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("row " + std::to_string(r.number) + ", code " + std::to_string(r.code));
    KeltraRun run;
    platform::Console& console = run.machine.console();
    // 14 on 4 differs from the 7 on 1 expected of kTextScreen, so the colours left in a blanked
    // cell tell the two kinds of clearing apart.
    console.setColours(14, 4);
    console.clear();
    // The marker stands on row 3, clear of the messages on rows 1, 10 and 16 and of the prompt on
    // row 25, so drawing a message does not touch it but clearing the screen does.
    console.locate(3, 3);
    console.print("#");
    // Goes into the texts of codes 68 and 71, as in "Drive (Q:) not found"; the last check sees
    // that handling leaves it alone.
    run.state().drive = "Q:";
    run.machine.keys("k");  // for PressAnyKey

    std::optional<Step> resume = HandleError(run.keltra, r.code, r.probe);

    EXPECT_EQ(resume ? std::string(resume->name) : std::string(), r.resume);
    EXPECT_EQ(run.machine.beeps(), r.beeps);
    bool shown = *r.message != '\0';
    // The script holds one key. Code 64 beeps without a message, so its key must still be there.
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
    if (r.screen == Screen::kUntouched && !shown) {
      EXPECT_EQ(run.machine.row(25), std::string(80, ' '));
    }
    EXPECT_EQ(run.state().drive, "Q:");
  }
}

// A probe's "not there" answers only that probe's own question. Away from a probe, or at a probe
// of another kind, the failure is shown: a 76 while saving, or while looking for a file whose
// directory has gone since the survey area was checked, is never skipped as if all were well.
TEST(ErrorHandler, AProbeRowAnswersOnlyItsOwnKindOfProbe) {
  struct Case {
    int code;
    std::optional<ProbeKind> probe;
    const char* resume;
    const char* message;
    int row, column;
  };
  // Code 53 has an answer of its own away from the kFile and kDrive probes, LoadNumberQuestion;
  // the other codes here get the general message and MainMenu.
  const Case cases[] = {
      {76, kStep, "MainMenu", "Can't do what you want. Error number =  76  0 ", 1, 1},
      {75, kStep, "MainMenu", "Can't do what you want. Error number =  75  0 ", 1, 1},
      {76, ProbeKind::kFile, "MainMenu", "Can't do what you want. Error number =  76  0 ", 1, 1},
      {76, ProbeKind::kDrive, "MainMenu", "Can't do what you want. Error number =  76  0 ", 1, 1},
      {5, kStep, "MainMenu", "Can't do what you want. Error number =  5  0 ", 1, 1},
      {5, ProbeKind::kFile, "MainMenu", "Can't do what you want. Error number =  5  0 ", 1, 1},
      {68, ProbeKind::kFile, "MainMenu", "Can't do what you want. Error number =  68  0 ", 1, 1},
      {68, kStep, "MainMenu", "Can't do what you want. Error number =  68  0 ", 1, 1},
      {53, kStep, "LoadNumberQuestion", "File NOT FOUND ....", 10, 16},
      {53, ProbeKind::kDirectory, "LoadNumberQuestion", "File NOT FOUND ....", 10, 16},
      {53, ProbeKind::kGraphicsMode, "LoadNumberQuestion", "File NOT FOUND ....", 10, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.probe ? " at a probe" : " at a step"));
    KeltraRun run;
    run.machine.keys("k");
    std::optional<Step> resume = HandleError(run.keltra, c.code, c.probe);
    // Stops the test on an empty result, which the next line would dereference.
    ASSERT_TRUE(resume);
    EXPECT_EQ(std::string(resume->name), c.resume);
    std::string message = c.message;
    EXPECT_EQ(run.machine.text(c.row, c.column, static_cast<int>(message.size())), message);
    EXPECT_EQ(run.machine.keysLeft(), 0u);
  }
}

// A step that fails before it can name a next one. It first sets two flags and the units, so that
// the checks after the run show the MainMenu clearing them.
Step DividesByZero(Keltra& keltra) {
  keltra.state.typedIn = true;
  keltra.state.loadedFromDisk = true;
  keltra.state.units = "FEET";
  throw platform::MachineError(platform::errc::kDivisionByZero);
}

TEST(ErrorHandler, TheLoopHandsAFailureToTheHandlerAndResumesAtItsScreen) {
  KeltraRun run;
  // The key answers the handler's message. The script is then empty, and runFrom returns the name
  // of the step left waiting for input.
  run.machine.keys("k");
  EXPECT_EQ(run.runFrom(Step{DividesByZero, "DividesByZero"}), "MainMenu");
  EXPECT_EQ(run.machine.beeps(), 1);
  // The MainMenu is entered as if normally: the per-sounding flags are cleared.
  EXPECT_EQ(run.machine.text(7, 34, 11), " MAIN MENU ");
  EXPECT_FALSE(run.state().typedIn);
  EXPECT_FALSE(run.state().loadedFromDisk);
  EXPECT_TRUE(run.state().units.empty());
}

TEST(ErrorHandler, ProbeRunsTheOperationAndNamesItsKindToTheHandler) {
  KeltraRun run;
  bool ran = false;
  const ProbeResult done = Probe(run.keltra, ProbeKind::kFile, [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(done.found);
  EXPECT_FALSE(done.resume);

  // The same code 76 is thrown for both kinds below, so the kind alone decides between a quiet
  // "not there" and a shown failure.
  const auto pathNotFound = [] { throw platform::MachineError(76); };
  // No key is scripted yet, as none should be asked for. With resume empty, the caller carries on
  // with the answer "not there".
  const ProbeResult missing = Probe(run.keltra, ProbeKind::kDirectory, pathNotFound);
  EXPECT_FALSE(missing.found);
  EXPECT_FALSE(missing.resume);

  run.machine.keys("k");
  // 76 does not answer a file probe: the message takes the key, and resume tells the caller which
  // step to leave for.
  const ProbeResult failed = Probe(run.keltra, ProbeKind::kFile, pathNotFound);
  EXPECT_FALSE(failed.found);
  ASSERT_TRUE(failed.resume);
  EXPECT_EQ(std::string(failed.resume->name), "MainMenu");
}

}  // namespace
}  // namespace keltra
