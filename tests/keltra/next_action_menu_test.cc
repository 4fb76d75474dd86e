#include "keltra/steps.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/keltra_run.h"

namespace keltra {
namespace {

/// After interpreting a 5-point field sounding whose digitized curve has 3 points and went
/// through the smoothed pass (which left the sounding's digitized curve as it was).
void AfterAnInterpretation(KeltraRun& r) {
  keltra::Sounding& s = r.keltra.sounding;
  s.kind = keltra::SoundingKind::kField;
  s.pointCount = 3;  // digitizing made it the number of digitized points
  s.resistivityCount = 5;
  for (int i = 1; i <= 5; ++i) {
    const float x = static_cast<float>(i);
    s.spacings[i] = 100.0f + x, s.resistivities[i] = 200.0f + x;
  }
  for (int i = 1; i <= 3; ++i) {
    const float x = static_cast<float>(i);
    s.digitizedSpacings[i] = x;
    s.digitizedResistivities[i] = 10.0f * x;
    r.keltra.interpretation.digitizedCopy[i] = 10.0f * x;
    r.keltra.interpretation.fittedCurve[i] = 50.0f + x;  // the smoothed curve
  }
  r.keltra.interpretation.smoothedPass = true;
  r.state().drive = "C:";
  r.state().surveyArea = "NORTH VALLEY";
  r.state().directoryName = "NORTHVAL";
}

TEST(NextActionMenu, TheDigitizedCurveBecomesTheSounding) {
  KeltraRun r;
  AfterAnInterpretation(r);
  EXPECT_EQ(r.runFrom(kNextActionMenu), "NextActionMenu");
  const keltra::Sounding& s = r.keltra.sounding;
  EXPECT_EQ(keltra::KindText(s.kind), "DGT");
  EXPECT_EQ(s.pointCount, 3);
  EXPECT_EQ(s.resistivityCount, 3);
  EXPECT_FALSE(r.keltra.interpretation.smoothedPass);
  for (int i = 1; i <= 3; ++i) {
    const float x = static_cast<float>(i);
    EXPECT_EQ(s.spacings[i], x);
    EXPECT_EQ(s.resistivities[i], 10.0f * x);
    EXPECT_EQ(s.digitizedResistivities[i], 10.0f * x);  // not the smoothed curve
  }
  EXPECT_EQ(r.machine.text(6, 12, 16), "Do you wish to: ");
  EXPECT_EQ(r.machine.text(8, 12, 41), "1.  ENTER  sounding from the  SAME AREA. ");
  EXPECT_EQ(r.machine.text(10, 12, 40), "2.  LOAD  sounding from the  SAME AREA. ");
  EXPECT_EQ(r.machine.text(12, 12, 55), "3.  DISPLAY  digitized sounding to edit & reinterpret. ");
  EXPECT_EQ(r.machine.text(14, 12, 57),
            "4.  REINTERPRET  same sounding using  DIFFERENT OPTIONS. ");
  EXPECT_EQ(r.machine.text(16, 12, 25), "5.  RETURN TO MAIN MENU. ");
  EXPECT_EQ(r.machine.text(18, 12, 10), "6.  QUIT. ");
  EXPECT_EQ(r.machine.cell(8, 16).bg, platform::kWhite);
  EXPECT_EQ(r.machine.cell(8, 25).bg, platform::kBlue);
  EXPECT_EQ(r.machine.cell(8, 42).bg, platform::kWhite);
}

TEST(NextActionMenu, SixChoices) {
  struct Case {
    const char* key;
    const char* next;
  };
  const Case cases[] = {{"1", "UnitsQuestion"},
                        {"2", "LoadNumberQuestion"},
                        {"3", "CurveReview"},
                        {"5", "MainMenu"},
                        {"6", "QuitConfirmation"}};
  for (const Case& c : cases) {
    KeltraRun r;
    AfterAnInterpretation(r);
    r.machine.keys("07").keys(c.key);
    EXPECT_EQ(r.runFrom(kNextActionMenu), c.next) << c.key;
    EXPECT_EQ(r.machine.beeps(), 2);
    EXPECT_EQ(r.state().directoryName, "NORTHVAL");  // the same area
  }
  // 3 shows the digitized curve on a new plot, asking whether it looks right.
  KeltraRun r;
  AfterAnInterpretation(r);
  r.machine.keys("3");
  r.runFrom(kNextActionMenu);
  EXPECT_EQ(r.machine.text(1, 24, 30), " CURVE LOOKS OK ? (Y/N/<Esc>) ");
  EXPECT_EQ(r.keltra.plot.pointCount, 3);
  // 4 interprets the same digitized curve again, from its options.
  KeltraRun o;
  AfterAnInterpretation(o);
  o.machine.keys("4");
  EXPECT_EQ(o.runFrom(kNextActionMenu), "InterpretationOptions");
  EXPECT_EQ(o.keltra.sounding.digitizedResistivities[2], 20);
}

// A sounding typed after one loaded from disk is a typed one: saved, then "ENTER another
// sounding ?" as for any typed sounding, never the loaded one's shortcut to the printout (whose
// questions the next keys would answer).
TEST(NextActionMenu, ASoundingTypedAfterALoadedOneIsTreatedAsTyped) {
  KeltraRun r;
  AfterAnInterpretation(r);
  r.inSurveyArea("NORTHVAL");
  r.state().loadedFromDisk = true;  // as the loading leaves it
  r.machine.keys("1").keys("M").line("13").keys("1");
  r.machine.line("1").line("2").line("0").line("100").line("80").line("0");
  r.machine.keys("C").keys("Y").keys("Y").keys("N").keys(" ");
  EXPECT_EQ(r.runFrom(kNextActionMenu), "CurveReview");
  EXPECT_FALSE(r.state().loadedFromDisk);
  EXPECT_EQ(r.machine.text(1, 15, 36), "ENTER another sounding ? (Y/N/<Esc>)");
  EXPECT_TRUE(std::filesystem::exists(r.machine.driveDirectory('C') / "NORTHVAL" / "NORT13.FLD"));
}

}  // namespace
}  // namespace keltra
