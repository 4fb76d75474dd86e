/*
 * Drives the option, working and result screens of the automatic interpretation with scripted
 * keys, over a made-up 15-point digitized sounding. Some tests call ReinterpretWithOptions alone
 * and look at the options it leaves; the others run from kAutomaticInterpretation until the script
 * is used up. In such a run the keys answer the options first, then the save question, then the
 * printout question, so one key too many or too few shifts the later answers. Results are read
 * from the screen, the recorded frames, the printer and AREA7.LYR on the emulated drive C.
 */
#include "keltra/interpretation_screens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "kelsub/sounding_file.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/steps.h"
#include "platform/error.h"
#include "support/keltra_run.h"

namespace keltra {
namespace {

class InterpretationScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWennerFilter(run.keltra.filter);
    run.inSurveyArea("AREA");
    // A digitized two-layer curve: about 100 ohm-m over 30 ohm-m.
    keltra::Sounding& s = run.keltra.sounding;
    s.title = "AREA 7";
    s.kind = keltra::SoundingKind::kDigitized;
    s.fileName = "AREA7.DGT";
    s.pointCount = s.resistivityCount = 15;
    for (int i = 1; i <= 15; ++i) {
      // Eight spacings to a decade, as 1.333521 is 10^(1/8): i = 1 gives 1.5, i = 9 gives 15 and i
      // = 15 about 84.3.
      float a = 1.5f * std::pow(1.333521f, static_cast<float>(i - 1));
      s.spacings[i] = s.digitizedSpacings[i] = a;
      // Falls from about 97.6 at the first spacing through 65 at a = 8 to about 30.6 at the last.
      s.resistivities[i] = s.digitizedResistivities[i] = 30 + 70 / (1 + (a / 8) * (a / 8));
    }
  }
  // The text on the screen where `expected` should stand.
  std::string At(int row, int column, const std::string& expected) {
    return run.machine.text(row, column, static_cast<int>(expected.size()));
  }
  // The tests take an empty string from here to mean that nothing was saved.
  std::string HostFile(const char* name) {
    return platform::ScriptedMachine::readHostFile(run.machine.driveDirectory('C') / "AREA" / name);
  }
  KeltraRun run;
};

TEST_F(InterpretationScreens, OptionsScreenReadsTheThreeValuesAtTheirColumns) {
  run.machine.keys("Y").line("0.8").line("").line("150");
  // Called directly, the screen returns the next step without running it, so the options can be
  // read before an interpretation uses them.
  EXPECT_EQ(ReinterpretWithOptions(run.keltra).screen, kInterpretationWorking.screen);
  const InterpretationOptions& o = run.keltra.interpretation.options;
  EXPECT_FLOAT_EQ(o.shiftFactor, 0.8f);
  EXPECT_FLOAT_EQ(o.layersPerCycle, 8);  // an empty line keeps the default
  EXPECT_FLOAT_EQ(o.lastLayerRho, 150);
  EXPECT_EQ(run.machine.text(6, 36, 9), " OPTIONS ");
  EXPECT_EQ(At(10, 10, "Do You wish to use any of the following options ? (Y/N)"),
            "Do You wish to use any of the following options ? (Y/N)");
  EXPECT_EQ(At(12, 10, "* Fix DEPTH-SHIFT factor at (...,0.7, 0.8, ...)  ?       0.8 "),
            "* Fix DEPTH-SHIFT factor at (...,0.7, 0.8, ...)  ?       0.8 ");
  EXPECT_EQ(run.machine.text(12, 67, 4), "0.8 ");
  EXPECT_EQ(run.machine.text(16, 60, 4), "150 ");
  EXPECT_EQ(At(20, 10, " IF NO CHANGE press <ENTER>, ELSE type REQUIRED VALUE. "),
            " IF NO CHANGE press <ENTER>, ELSE type REQUIRED VALUE. ");
  EXPECT_EQ(run.machine.cell(20, 10).bg, platform::kBlack);
  EXPECT_EQ(run.machine.cell(16, 60).bg, platform::kBlue);
}

// An option typed as more than one number (a pasted "0.7 0.8", "8,5") beeps and is asked again at
// its line; the number then typed is the one taken.
TEST_F(InterpretationScreens, AnOptionThatIsNotOneNumberIsAskedAgain) {
  // Refused and accepted lines alternate: "0.7 0.8" then 0.7, "8,5" then 8.5e0, "x" then an empty
  // line, which keeps the default 0. The three refusals make the three beeps.
  run.machine.keys("Y").line("0.7 0.8").line("0.7").line("8,5").line("8.5e0").line("x").line("");
  EXPECT_EQ(ReinterpretWithOptions(run.keltra).screen, kInterpretationWorking.screen);
  const InterpretationOptions& o = run.keltra.interpretation.options;
  EXPECT_FLOAT_EQ(o.shiftFactor, 0.7f);
  EXPECT_FLOAT_EQ(o.layersPerCycle, 8.5f);
  EXPECT_FLOAT_EQ(o.lastLayerRho, 0);
  EXPECT_EQ(run.machine.beeps(), 3);
  EXPECT_EQ(run.machine.text(12, 67, 8), "0.7     ");  // the refused line is blanked
}

TEST_F(InterpretationScreens, OptionsAreResetAtEveryEntryAndEscLeaves) {
  // Stands for a value left by an earlier interpretation; the entry below must put it back to 0.
  run.keltra.interpretation.options.shiftFactor = 0.5f;
  // 5 is no answer to the Y/N question: it beeps and the question stays until N.
  run.machine.keys("5N");
  EXPECT_EQ(ReinterpretWithOptions(run.keltra).screen, kInterpretationWorking.screen);
  EXPECT_EQ(run.machine.beeps(), 1);
  EXPECT_FLOAT_EQ(run.keltra.interpretation.options.shiftFactor, 0);
  run.machine.key(platform::key::kEsc);
  EXPECT_EQ(ReinterpretWithOptions(run.keltra).screen, kMainMenu.screen);
}

TEST_F(InterpretationScreens, AWholeInterpretationSavesTheLayeringAndOffersThePrintout) {
  // Options: none. Results: save, a key after the saved-as line; the script ends at the printout.
  run.machine.keys("N").keys("Y").keys(" ");
  EXPECT_EQ(run.runFrom(kAutomaticInterpretation), "InterpretationResults");
  EXPECT_EQ(run.keltra.sounding.fileName, "AREA7.LYR");
  std::string lyr = HostFile("AREA7.LYR");
  // The 22 characters cover the title line (8), the units line (8) and the count line (6), line
  // ends included.
  EXPECT_EQ(lyr.substr(0, 22), "AREA 7\r\nMETERS\r\n 15 \r\n") << lyr;
  EXPECT_NE(lyr.find("\r\n 99999 "), std::string::npos);
  EXPECT_EQ(run.keltra.model.layerCount, 15);
  // The plot is still showing, with the printout question on row 1.
  EXPECT_TRUE(run.machine.screen().graphics());
  EXPECT_EQ(At(1, 10, " LIST RESULTS & DUMP GRAPHICS on printer ? (Y/N/<Esc>) "),
            " LIST RESULTS & DUMP GRAPHICS on printer ? (Y/N/<Esc>) ");
  EXPECT_EQ(run.machine.text(3, 43, 10), "CALCULATED");
  // Drawn again: no save this time, and no printout, goes on to what follows an interpretation.
  run.machine.keys("NN");
  EXPECT_EQ(run.runFrom(kInterpretationResults), "NextActionMenu");
  EXPECT_TRUE(run.machine.printer().lines().empty());
}

TEST_F(InterpretationScreens, TheSavedAsLineNamesTheLayeredModelFile) {
  run.machine.keys("N").keys("Y");  // the script ends at the key after the saved-as line
  EXPECT_EQ(run.runFrom(kAutomaticInterpretation), "InterpretationResults");
  EXPECT_EQ(run.machine.text(1, 1, 54), "AREA 7 saved as:  AREA7.LYR  Press Any Key to Continue");
}

TEST_F(InterpretationScreens, WithoutADirectoryNoSaveIsOfferedAndPrintingListsTheModel) {
  // Without a directory name no save question comes up, so the script holds no answer for one: N
  // is for the options and Y for the printout.
  run.state().directoryName.clear();
  run.machine.shell().run("EGADUMPL");
  run.machine.keys("N").keys("Y").key(platform::key::kEnter);
  EXPECT_EQ(run.runFrom(kAutomaticInterpretation), "NextActionMenu");
  EXPECT_EQ(HostFile("AREA7.LYR"), "");
  const auto& lines = run.machine.printer().lines();
  ASSERT_EQ(lines.size(), 5u + 7u + 1u);
  EXPECT_EQ(lines[1], "              AREA 7  (INTERPRETATION)");
  // Compares just the eight characters from offset 40: the rest is joined on from the line itself
  // and so matches whatever it holds.
  EXPECT_EQ(lines.back().substr(40), "99999.00" + lines.back().substr(48));
  EXPECT_EQ(run.machine.printer().dumps().size(), 1u);
}

TEST_F(InterpretationScreens, AnExistingModelIsReplacedOnlyAfterAsking) {
  platform::ScriptedMachine::writeHostFile(run.machine.driveDirectory('C') / "AREA" / "AREA7.LYR",
                                           "earlier");
  run.keltra.sounding.soundingNumber = "7";
  // Options: none. Save: N to the replace question is back at the save question (a sounding not
  // typed has no number to change); saved on the second Y.
  run.machine.keys("N").keys("Y").keys("N");
  EXPECT_EQ(run.runFrom(kAutomaticInterpretation), "InterpretationResults");
  EXPECT_EQ(At(1, 10, " SAVE LAYERING ? (Y/N/<Esc>) "), " SAVE LAYERING ? (Y/N/<Esc>) ");
  EXPECT_EQ(HostFile("AREA7.LYR"), "earlier");
  // The question has left the screen by the end of the run, so the recorded frames are searched
  // for it; a negative index would mean it was not shown.
  EXPECT_GE(run.machine.presenter().firstFrameWith(" AREA 7 (LYR) already Exists! "), 0);

  // The second run starts over at the options: N skips them, Y saves, N refuses to replace, Y
  // saves again, Y replaces, and the space follows the saved-as line.
  run.machine.keys("N").keys("Y").keys("N").keys("Y").keys("Y").keys(" ");
  EXPECT_EQ(run.runFrom(kAutomaticInterpretation), "InterpretationResults");
  EXPECT_EQ(HostFile("AREA7.LYR").substr(0, 8), "AREA 7\r\n");
}

TEST_F(InterpretationScreens, AFailedSaveOfTheModelAsksAgainWithTheModelKept) {
  auto failures = std::make_shared<int>(1);  // the disk is write-protected once
  run.machine.files().setFaultHook(
      [failures](platform::FileOperation op, const std::filesystem::path&) {
        // The count goes down on writes alone, since && stops at other operations. The first write
        // sees 1 and throws; the second sees 0 and goes through.
        if (op == platform::FileOperation::kWrite && (*failures)-- > 0)
          throw platform::MachineError(platform::errc::kPermissionDenied);
      });
  run.machine.keys("N").keys("Y").keys(" ").keys("Y").keys(" ");
  EXPECT_EQ(run.runFrom(kAutomaticInterpretation), "InterpretationResults");
  const platform::RecordingPresenter& seen = run.machine.presenter();
  const int failed = seen.firstFrameWith(" DISK WRITE PROTECTED ?");
  ASSERT_GE(failed, 0);
  // Searching from the failure's frame on finds the question asked again, not the one before the
  // failure.
  EXPECT_GT(seen.firstFrameWith(" SAVE LAYERING ? (Y/N/<Esc>) ", failed), failed);
  EXPECT_EQ(HostFile("AREA7.LYR").substr(0, 22), "AREA 7\r\nMETERS\r\n 15 \r\n");
  EXPECT_EQ(At(1, 10, " LIST RESULTS & DUMP GRAPHICS on printer ? (Y/N/<Esc>) "),
            " LIST RESULTS & DUMP GRAPHICS on printer ? (Y/N/<Esc>) ");
}

TEST_F(InterpretationScreens, EscAtTheSaveQuestionGoesToTheMainMenu) {
  run.machine.keys("N").key(platform::key::kEsc);
  EXPECT_EQ(run.runFrom(kAutomaticInterpretation), "MainMenu");
  EXPECT_EQ(HostFile("AREA7.LYR"), "");
}

TEST_F(InterpretationScreens, ZeroLayersPerCycleIsADivisionByZero) {
  // A typed 0 is taken as it is, unlike an empty line, which keeps 8. The ratio between successive
  // depths is 10^(1/layers per cycle), so 0 makes that division fail.
  run.machine.keys("Y").line("").line("0").line("");
  EXPECT_EQ(run.runFrom(kAutomaticInterpretation), "ErrorHandler");
  EXPECT_EQ(run.machine.text(16, 21, 19), " Division by Zero !");
}

TEST_F(InterpretationScreens, OptionValuesBeyondTheRealRangeReadAsZero) {
  // An infinite depth-shift factor gave infinite depths, saved as " INF ", which reads back as 0.
  run.machine.keys("Y").line("1E999").line("").line("-1E99");
  // Both typed numbers lie beyond a float's largest magnitude, about 3.4E38, and become 0, the
  // same as no choice.
  ReinterpretWithOptions(run.keltra);
  EXPECT_EQ(run.keltra.interpretation.options.shiftFactor, 0.0f);  // 0: the factor is searched for
  EXPECT_EQ(run.keltra.interpretation.options.lastLayerRho, 0.0f);

  KeltraRun r;
  InitWennerFilter(r.keltra.filter);
  r.keltra.sounding = run.keltra.sounding;
  r.state() = run.state();
  // The copied state names AREA, but this machine has a drive of its own, where the directory must
  // exist before the save.
  r.machine.files().makeDirectory("C:\\AREA");
  r.machine.keys("Y").line("1E999").line("").line("").keys("Y");
  EXPECT_EQ(r.runFrom(kAutomaticInterpretation), "InterpretationResults");
  const std::string saved =
      platform::ScriptedMachine::readHostFile(r.machine.driveDirectory('C') / "AREA" / "AREA7.LYR");
  EXPECT_EQ(saved.find("INF"), std::string::npos) << saved;
  keltra::LayeredModel model;
  kelsub::ReadLayeredModelFile(r.machine.files(), "C:\\AREA\\AREA7.LYR", model);
  ASSERT_EQ(model.layerCount, 15);
  // Layer 15 is left out: its depth is the 99999 that closes the model, not a computed boundary.
  for (int i = 2; i < 15; ++i) EXPECT_GT(model.layerDepths[i], model.layerDepths[i - 1]) << i;

  // Layers per cycle beyond the range: 0, the handler's division by zero.
  KeltraRun z;
  InitWennerFilter(z.keltra.filter);
  z.keltra.sounding = run.keltra.sounding;
  z.machine.keys("Y").line("").line("1E999").line("");
  EXPECT_EQ(z.runFrom(kAutomaticInterpretation), "ErrorHandler");
  EXPECT_EQ(z.machine.text(16, 21, 19), " Division by Zero !");
}

}  // namespace
}  // namespace keltra
