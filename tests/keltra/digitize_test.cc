/*
 * Digitizes a field sounding by sampling a smooth curve through its points, and checks the
 * samples, the drawing and the saving of the result. The fixture enters a survey area, loads a
 * sounding and plots it, because the digitized curve is drawn over that plot. Keys are queued
 * before DigitizeSounding is called, and the step it returns names the screen to go to next.
 * Questions and messages that have since left the screen are searched for in the recorded frames,
 * often from an earlier frame on to prove their order.
 */
#include "keltra/digitize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "keltra/edit_screens.h"
#include "keltra/engine_error.h"
#include "keltra/interpretation_screens.h"
#include "keltra/plots.h"
#include "keltra/steps.h"
#include "platform/error.h"
#include "support/keltra_run.h"

namespace keltra {
namespace {

class Digitize : public ::testing::Test {
 protected:
  void SetUp() override {
    run.inSurveyArea("NORTHVAL");
    Field({1, 2, 4, 8, 16}, {10, 20, 40, 80, 160});
  }
  // Loads a field sounding and plots it, shifting the vectors from index 0 to the arrays' index 1.
  // `rho` must be at least as long as `a`, whose size sets both counts. Tests call it again before
  // a second digitizing, since the first one changes the point count and a save changes the file
  // name.
  void Field(std::vector<float> a, std::vector<float> rho) {
    keltra::Sounding& s = run.keltra.sounding;
    s.title = "NORTH VALLEY 12B";
    s.soundingNumber = "12B";
    s.kind = keltra::SoundingKind::kField;
    s.fileName = "NORT12B.FLD";
    s.pointCount = s.resistivityCount = static_cast<std::int16_t>(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      s.spacings[i + 1] = a[i];
      s.resistivities[i + 1] = rho[i];
    }
    PlotFieldCurve(run.keltra);
  }
  std::string HostFile(const char* name) {
    return platform::ScriptedMachine::readHostFile(run.machine.driveDirectory('C') / "NORTHVAL" /
                                                   name);
  }
  KeltraRun run;
};

TEST_F(Digitize, AStraightLineIsSampledAtEighthDecadesDownFromTheLastSpacing) {
  run.machine.keys("N");
  EXPECT_EQ(DigitizeSounding(run.keltra).screen, kAutomaticInterpretation.screen);
  const keltra::Sounding& s = run.keltra.sounding;
  // From 16 down to 1 there are log10(16) * 8 = 9.63 steps, so 9 whole ones fit. With the last
  // spacing itself that makes 10 samples, the lowest at about 1.2 and not at the first field
  // point.
  ASSERT_EQ(s.pointCount, 10);
  EXPECT_EQ(s.digitizedSpacings[10], 16);
  EXPECT_EQ(s.digitizedResistivities[10], 160);
  EXPECT_NEAR(s.digitizedSpacings[1], 16 * std::pow(10.0, -9.0 / 8), 1e-4);
  for (int i = 1; i <= 10; ++i) {
    // Resistivity is ten times the spacing in the field data, a straight line on log-log axes, so
    // a sample off that line would mean the curve bends between points.
    EXPECT_NEAR(s.digitizedResistivities[i] / s.digitizedSpacings[i], 10, 1e-3) << i;
    if (i > 1) {
      // The ratio is an eighth of a decade, 10 to the power 1/8.
      EXPECT_NEAR(s.digitizedSpacings[i] / s.digitizedSpacings[i - 1], 1.333521, 1e-5);
    }
  }
  // The field points themselves are kept.
  EXPECT_EQ(s.spacings[5], 16);
  // The digitized curve is drawn over the plot: the pixel between two samples is lit.
  const platform::Framebuffer& fb = run.machine.screen().framebuffer();
  // The plot's coordinates are logarithms, so the midpoint is taken between logarithms. A pixel
  // there is lit by the line joining two samples, not by a sample itself.
  double x = (std::log10(s.digitizedSpacings[1]) + std::log10(s.digitizedSpacings[2])) / 2;
  double y =
      (std::log10(s.digitizedResistivities[1]) + std::log10(s.digitizedResistivities[2])) / 2;
  EXPECT_NE(fb.pixel(fb.toPixelX(x), fb.toPixelY(y)), 0);
  EXPECT_EQ(run.machine.text(1, 10, 35), "Save DIGITIZED  curve ? (Y/N/<Esc> ");
  EXPECT_EQ(HostFile("NORT12B.DGT"), "");
}

TEST_F(Digitize, YesSavesTheDigitizedCurveAsDgt) {
  // Y saves and the blank dismisses the saved message. The sounding was not typed in, so there is
  // no question about its number between them.
  run.machine.keys("Y").keys(" ");
  EXPECT_EQ(DigitizeSounding(run.keltra).screen, kAutomaticInterpretation.screen);
  EXPECT_EQ(run.keltra.sounding.fileName, "NORT12B.DGT");
  std::string file = HostFile("NORT12B.DGT");
  EXPECT_EQ(file.substr(0, 26), "NORTH VALLEY 12B\r\nMETERS\r\n");
  // One line for the title, one for the unit and ten for the samples.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 12);
  // The last point is the last field point itself.
  EXPECT_EQ(file.substr(file.size() - 23), "\r\n 16            160 \r\n") << file;
  EXPECT_EQ(run.machine.text(1, 1, 66),
            "NORTH VALLEY 12B saved as:  NORT12B.DGT  Press Any Key To Continue");
  EXPECT_EQ(run.machine.keysLeft(), 0u);
}

TEST_F(Digitize, ATypedSoundingMayChangeItsNumberFirst) {
  run.state().typedIn = true;
  // The new number is made upper case and cut to four characters, so "7xyz9" becomes 7XYZ in both
  // the title and the file name.
  run.machine.keys("Y").keys("Y").line("7xyz9").keys(" ");
  DigitizeSounding(run.keltra);
  EXPECT_EQ(run.keltra.sounding.title, "NORTH VALLEY 7XYZ");
  EXPECT_EQ(run.keltra.sounding.fileName, "NORT7XYZ.DGT");
  EXPECT_NE(HostFile("NORT7XYZ.DGT"), "");

  // The save left the sounding named as a DGT, so it is loaded afresh. Esc is then pressed at the
  // number question, after the save was already agreed to, and must still lead to the main menu.
  Field({1, 2, 4, 8, 16}, {10, 20, 40, 80, 160});
  run.machine.keys("Y").key(platform::key::kEsc);
  EXPECT_EQ(DigitizeSounding(run.keltra).screen, kMainMenu.screen);
}

TEST_F(Digitize, ANewNumberOfAnotherSoundingsDgtAsksAndNGoesBackToTheNumber) {
  run.state().typedIn = true;
  platform::ScriptedMachine::writeHostFile(
      run.machine.driveDirectory('C') / "NORTHVAL" / "NORT8.DGT", "sounding 8");
  // Save, change the number to 8, refuse to replace the file found there, change the number to 9,
  // then dismiss the saved message.
  run.machine.keys("Y").keys("Y").line("8").keys("N").keys("Y").line("9").keys(" ");
  EXPECT_EQ(DigitizeSounding(run.keltra).screen, kAutomaticInterpretation.screen);
  EXPECT_EQ(HostFile("NORT8.DGT"), "sounding 8");
  EXPECT_EQ(HostFile("NORT9.DGT").substr(0, 16), "NORTH VALLEY 9\r\n");
  const platform::RecordingPresenter& seen = run.machine.presenter();
  const int asked = seen.firstFrameWith(" NORTHVAL 8 (DGT) already Exists! ");
  ASSERT_GE(asked, 0);
  // The number on offer is already 8, so the refused number stays in the sounding until another is
  // typed.
  EXPECT_GT(seen.firstFrameWith("Modify sounding number = 8 ? (Y/N/<Esc>)", asked), asked);
  EXPECT_EQ(run.machine.keysLeft(), 0u);
}

TEST_F(Digitize, ALoadedSoundingsCurveReplacesATypedDgtOnlyAfterAsking) {
  platform::ScriptedMachine::writeHostFile(
      run.machine.driveDirectory('C') / "NORTHVAL" / "NORT12B.DGT", "typed by hand");
  // Not typed, so no number to change: N to the replace question is back at the save question.
  run.machine.keys("Y").keys("N").keys("N");
  EXPECT_EQ(DigitizeSounding(run.keltra).screen, kAutomaticInterpretation.screen);
  EXPECT_EQ(HostFile("NORT12B.DGT"), "typed by hand");
  const platform::RecordingPresenter& seen = run.machine.presenter();
  const int asked = seen.firstFrameWith("Do you wish to replace it ? (Y/N/<Esc>)");
  ASSERT_GE(asked, 0);
  EXPECT_TRUE(seen.frames()[static_cast<std::size_t>(asked)].contains(
      " NORTHVAL 12B (DGT) already Exists! "));
  EXPECT_GT(seen.firstFrameWith("Save DIGITIZED  curve ? (Y/N/<Esc>", asked), asked);

  // The same file is met again with the other answer: the second Y replaces it.
  Field({1, 2, 4, 8, 16}, {10, 20, 40, 80, 160});
  run.machine.keys("Y").keys("Y").keys(" ");
  EXPECT_EQ(DigitizeSounding(run.keltra).screen, kAutomaticInterpretation.screen);
  EXPECT_EQ(HostFile("NORT12B.DGT").substr(0, 16), "NORTH VALLEY 12B");
  EXPECT_EQ(run.machine.keysLeft(), 0u);
}

TEST_F(Digitize, AFailedSaveOfTheCurveAsksAgainWithTheCurveKept) {
  auto failures = std::make_shared<int>(1);  // the directory went away once, and came back
  run.machine.files().setFaultHook(
      [failures](platform::FileOperation op, const std::filesystem::path&) {
        if (op == platform::FileOperation::kWrite && (*failures)-- > 0)
          throw platform::MachineError(platform::errc::kPathNotFound);
      });
  // The first blank dismisses the error and the second the saved message. In between, the save
  // question has to be answered again.
  run.machine.keys("Y").keys(" ").keys("Y").keys(" ");
  EXPECT_EQ(DigitizeSounding(run.keltra).screen, kAutomaticInterpretation.screen);
  const platform::RecordingPresenter& seen = run.machine.presenter();
  const int failed = seen.firstFrameWith("Can't do what you want. Error number =  76 ");
  ASSERT_GE(failed, 0);
  const int again = seen.firstFrameWith("Save DIGITIZED  curve ? (Y/N/<Esc>", failed);
  ASSERT_GT(again, failed);
  // The message must not leave the display in another mode, as the question is asked above the
  // plot.
  EXPECT_EQ(seen.frames()[static_cast<std::size_t>(again)].mode, platform::DisplayMode::kEga);
  // Ten samples are still there after the failure, and the file has its 12 lines, so the second
  // attempt writes the complete curve.
  EXPECT_EQ(run.keltra.sounding.pointCount, 10);
  const std::string file = HostFile("NORT12B.DGT");
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 12);
}

TEST_F(Digitize, EscGoesToTheMainMenuWithoutSaving) {
  run.machine.key(platform::key::kEsc);
  EXPECT_EQ(DigitizeSounding(run.keltra).screen, kMainMenu.screen);
  EXPECT_EQ(HostFile("NORT12B.DGT"), "");
}

TEST_F(Digitize, WithoutADriveTheCurveIsDrawnAndNothingIsSaved) {
  run.state().drive.clear();
  // There is no save question without a drive; the single key answers the pause that takes its
  // place.
  run.machine.keys("x");
  EXPECT_EQ(DigitizeSounding(run.keltra).screen, kAutomaticInterpretation.screen);
  EXPECT_EQ(run.machine.text(1, 1, 31), " Press any key to continue ... ");
  EXPECT_EQ(run.keltra.sounding.pointCount, 10);
  EXPECT_EQ(HostFile("NORT12B.DGT"), "");
}

TEST_F(Digitize, ExactDecadesAndShortCurves) {
  // 1 to 100 is exactly 16 steps: 17 samples, the lowest the first point itself.
  Field({1, 3, 10, 30, 100}, {50, 70, 40, 20, 30});
  run.machine.keys("N");
  DigitizeSounding(run.keltra);
  // A rounding error in the logarithms that lost the last of the 16 steps would show here as 16
  // samples.
  EXPECT_EQ(run.keltra.sounding.pointCount, 17);
  EXPECT_NEAR(run.keltra.sounding.digitizedSpacings[1], 1, 1e-5);
  EXPECT_NEAR(run.keltra.sounding.digitizedResistivities[1], 50, 1e-3);
  // Two points: the spline refuses and says so; the digitizing goes on.
  Field({2, 20}, {10, 100});
  run.machine.keys("N");
  EXPECT_EQ(DigitizeSounding(run.keltra).screen, kAutomaticInterpretation.screen);
  bool said = false;
  // Looks through the whole screen, so the test doesn't depend on the row of the message.
  for (int r = 1; r <= 25; ++r)
    said = said || run.machine.row(r).find("ERROR IN SPLIN1") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST_F(Digitize, BadSpacingsAreRefusedOrReported) {
  Field({1, 4, 2, 8}, {10, 20, 30, 40});  // decreases, ends above the first
  // Dismisses the message about the spacings. The result is then the edit menu, with the screen
  // back in text mode.
  run.machine.keys(" ");
  EXPECT_EQ(DigitizeSounding(run.keltra).screen, kEditMenu.screen) << "to the editor, points kept";
  EXPECT_EQ(run.machine.beeps(), 1);
  EXPECT_EQ(run.keltra.sounding.pointCount, 4);
  EXPECT_FALSE(run.machine.screen().graphics());
  EXPECT_EQ(run.machine.row(4).substr(0, 6), "  1   ") << "the entry table is showing";

  Field({1, 2, 2, 8}, {10, 20, 30, 40});  // a repeated spacing: division by zero
  // Caught by hand rather than with EXPECT_THROW so that the kind of failure can be checked as
  // well. FAIL covers the case where nothing is thrown.
  try {
    DigitizeSounding(run.keltra);
    FAIL() << "a zero interval should fail";
  } catch (const EngineError& e) {
    EXPECT_EQ(e.failure(), EngineFailure::kDivisionByZero);
  }
}

}  // namespace
}  // namespace keltra
