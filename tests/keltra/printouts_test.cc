/*
 * Answers the print questions with scripted keys and checks what reaches a recording printer:
 * table lines, ends of listings and screen dumps. The listing functions are tested alone for their
 * exact layout, then through the printout functions that put a question and a printer-ready prompt
 * before the table and a dump after it. A fault while the table is printed or ended must keep the
 * dump from starting. Each table has five heading lines, then one line for each pair of points or
 * layers.
 */
#include "keltra/printouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keltra/keltra.h"
#include "keltra/plots.h"
#include "platform/error.h"
#include "platform/palette.h"
#include "platform/png_image.h"
#include "support/keltra_run.h"

namespace keltra {
namespace {

using Lines = std::vector<std::string>;

// Only "Y" marks the spacings as converted; "N" and the default both mean one unit. Empty vectors
// give a sounding without points, which is enough where only the title and the unit setting
// matter.
keltra::Sounding Points(std::vector<float> a, std::vector<float> rho, std::string kind,
                        std::string converted = "") {
  keltra::Sounding s;
  s.title = "NORTH VALLEY 12B";
  s.kind = keltra::KindOfExtension(kind);
  s.convertedToMetres = converted == "Y";
  s.pointCount = static_cast<std::int16_t>(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    s.spacings[i + 1] = a[i];
    s.resistivities[i + 1] = rho[i];
  }
  return s;
}

// Layers are stored from slot 1 and counted by the depths, so rho needs at least as many entries.
keltra::LayeredModel Model(std::vector<float> d, std::vector<float> rho) {
  keltra::LayeredModel m;
  m.layerCount = static_cast<std::int16_t>(d.size());
  for (std::size_t i = 0; i < d.size(); ++i) {
    m.layerDepths[i + 1] = d[i];
    m.layerResistivities[i + 1] = rho[i];
  }
  return m;
}

// The table reads down the left half, then the right. Half of 7 rounded down puts points 1 to 3 on
// the left and 4 to 7 on the right, so each line pairs point k with point k + 3 and the seventh
// has no partner.
TEST(ListSoundingData, OddCountInOneUnitEndsWithTheLastPointAloneOnTheRight) {
  platform::RecordingPrinter printer;
  ListSoundingData(printer,
                   Points({1.5f, 2, 3, 4, 6, 8, 10}, {100, 110, 120, 130, 140, 150, 160}, "FLD"));
  EXPECT_EQ(printer.lines(),
            (Lines{"", "              NORTH VALLEY 12B  (FIELD DATA)", "",
                   "                (a)         App. Res.      (a)       App. Res.", "",
                   "                 1.50        100.00         4.00      130.00",
                   "                 2.00        110.00         6.00      140.00",
                   "                 3.00        120.00         8.00      150.00",
                   "                                           10.00      160.00"}));
}

TEST(ListSoundingData, EvenCountOfADigitizedCurveHasNoExtraLine) {
  platform::RecordingPrinter printer;
  ListSoundingData(printer, Points({1, 2, 3, 4, 5, 6}, {10, 20, 30, 40, 50, 60}, "DGT", "N"));
  ASSERT_EQ(printer.lines().size(), 8u);
  EXPECT_EQ(printer.lines()[1], "              NORTH VALLEY 12B  (DIGITIZED DATA)");
  EXPECT_EQ(printer.lines()[5], "                 1.00         10.00         4.00       40.00");
  EXPECT_EQ(printer.lines()[7], "                 3.00         30.00         6.00       60.00");
}

TEST(ListSoundingData, ConvertedSpacingsAreListedInMetresWithFeet) {
  platform::RecordingPrinter printer;
  // The spacings are whole feet at 0.3048 m each: 3.048 is 10 ft, 6.096 is 20 and 30.48 is 100.
  // The sounding holds metres, and the feet are worked out for the listing.
  ListSoundingData(printer, Points({3.048f, 6.096f, 30.48f}, {50, 60, 70}, "FLD", "Y"));
  EXPECT_EQ(printer.lines(),
            (Lines{"", "    NORTH VALLEY 12B  (FIELD DATA)", "",
                   "     A, m   (   ft   )   App. Res.      A, m   (   ft   )   App. Res.", "",
                   "       3.05 (   10.00)      50.00         6.10 (   20.00)      60.00",
                   "                                         30.48 (  100.00)      70.00"}));
}

TEST(ListSoundingData, HalvesRoundAwayFromZero) {
  platform::RecordingPrinter printer;
  // 1.125, 2.625 and 100.625 are exact in binary and so true ties; rounding halves to even would
  // print 1.12, 2.62 and 100.62. 12.345 is not an exact tie.
  ListSoundingData(printer, Points({1.125f, 2.625f}, {100.625f, 12.345f}, "FLD"));
  ASSERT_EQ(printer.lines().size(), 6u);
  EXPECT_EQ(printer.lines()[5], "                 1.13        100.63         2.63       12.35");
}

TEST(ListInterpretation, BottomLayerPrintsAs99999InBothLayouts) {
  platform::RecordingPrinter oneUnit;
  ListInterpretation(oneUnit, Points({}, {}, "DGT", "N"),
                     Model({1.2f, 3.5f, 7, keltra::kBottomLayerDepth}, {80, 40, 20, 300}));
  EXPECT_EQ(oneUnit.lines(),
            (Lines{"", "              NORTH VALLEY 12B  (INTERPRETATION)", "",
                   "               DEPTH         RESIS.       DEPTH        RESIS.", "",
                   "                 1.20         80.00         7.00        20.00",
                   "                 3.50         40.00     99999.00       300.00"}));

  // The bottom depth prints as 99999.00 in the feet column too, instead of being converted like
  // the 6.096 beside it. Of three layers, one goes left and two go right, as with points.
  platform::RecordingPrinter withFeet;
  ListInterpretation(withFeet, Points({}, {}, "DGT", "Y"),
                     Model({3.048f, 6.096f, keltra::kBottomLayerDepth}, {80, 40, 300}));
  EXPECT_EQ(withFeet.lines(),
            (Lines{"", "      NORTH VALLEY 12B  (INTERPRETATION)", "",
                   "      DEPTH, m (   ft   )      RESIS.   DEPTH, m (   ft   )     RESIS.", "",
                   "          3.05 (   10.00)       80.00       6.10 (   20.00)      40.00",
                   "                                        99999.00 (99999.00)     300.00"}));
}

TEST(PrinterReadyPrompt, WaitsForEnterAndBeepsForEveryOtherKey) {
  platform::ScriptedMachine m;
  // Five keys are refused with one beep each before Enter is taken; the z after it must stay
  // queued for whatever reads next.
  m.keys("xY ")
      .key(platform::key::kEsc)
      .key(platform::key::kF1)
      .key(platform::key::kEnter)
      .keys("z");
  PrinterReadyPrompt(m.console());
  EXPECT_EQ(m.keysLeft(), 1u);
  EXPECT_EQ(m.beeps(), 5);
  EXPECT_EQ(m.text(1, 5, 63), "Make sure printer is on, Adjust Paper, press <ENTER> when ready");
  EXPECT_EQ(m.text(1, 1, 4), "    ");
}

class Printouts : public ::testing::Test {
 protected:
  void SetUp() override {
    // These tests start past the display check, so the setup itself starts the dump driver and
    // selects the graphics mode.
    run.machine.shell().run("EGADUMPL");
    run.machine.console().setMode(platform::DisplayMode::kEga);
    run.keltra.sounding = Points({1, 2, 3}, {10, 20, 30}, "FLD");
    run.keltra.model = Model({1, keltra::kBottomLayerDepth}, {10, 20});
  }
  platform::RecordingPrinter& printer() { return run.machine.printer(); }
  KeltraRun run;
};

TEST_F(Printouts, FieldDataYesListsThePointsThenDumpsTheScreen) {
  // The y answers the question and Enter the printer-ready prompt. Three points give five heading
  // lines, one pair and a lone last point, 7 lines in all.
  run.machine.keys("y").key(platform::key::kEnter);
  EXPECT_TRUE(FieldDataPrintout(run.keltra));
  EXPECT_EQ(printer().lines().size(), 7u);
  ASSERT_EQ(printer().dumps().size(), 1u);
  // The dump shows the plot without the question row.
  EXPECT_EQ(printer().dumps()[0].rowText(1), std::string(79, ' ') + " ");
}

TEST_F(Printouts, TheDumpPictureIsTheScreenAtFourByThreeWithoutTheQuestionRow) {
  // This form of PlotFieldCurve is given no display type, so it has to be in the state, where no
  // display check has put it.
  run.state().displayType = DisplayType::kEga;
  PlotFieldCurve(run.keltra);
  run.machine.keys("y").key(platform::key::kEnter);
  EXPECT_TRUE(FieldDataPrintout(run.keltra));
  ASSERT_EQ(printer().dumps().size(), 1u);
  platform::RgbImage picture = platform::RenderAsShown(printer().dumps()[0]);
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  // Row 1 (pixel rows 0..13, stored as rows 0..19) is blank; the plot's frame shows below it.
  auto lit = [&](int y) {
    for (int x = 0; x < picture.width; ++x)
      for (int k = 0; k < 3; ++k)
        if (picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3 + k] != 0)
          return true;
    return false;
  };
  for (int y = 0; y < 20; ++y) EXPECT_FALSE(lit(y)) << "row " << y;
  // Stretching 350 rows to 480 makes pixel row 45 begin at about 61.7 in the picture. Integer
  // division gives 61, and adding 1 reaches row 62, which lies inside the edge.
  int top = 45 * 480 / 350 + 1;  // the frame's top edge, pixel row 45
  EXPECT_TRUE(lit(top)) << top;
}

TEST(MonochromeDisplayDump, IsTheScreenAsTextLines) {
  KeltraRun run;
  run.machine.setDisplay("M");
  DisplayCheck(run.keltra);  // no dump driver is started for this display
  run.keltra.sounding = Points({1, 2, 3}, {10, 20, 30}, "FLD");
  PlotFieldCurve(run.keltra);
  ASSERT_EQ(run.machine.screen().mode(), platform::DisplayMode::kMono);
  run.machine.keys("y").key(platform::key::kEnter);
  EXPECT_TRUE(FieldDataPrintout(run.keltra));
  platform::RecordingPrinter& printer = run.machine.printer();
  EXPECT_TRUE(printer.dumps().empty());
  // The 7 lines of the table, then the 25 rows of the screen as text, trailing blanks cut.
  ASSERT_EQ(printer.lines().size(), 7u + platform::kRows);
  // The screen is the tail of the output, so element 0 is screen row 1 and element 2 is row 3.
  std::vector<std::string> dumped(printer.lines().end() - platform::kRows, printer.lines().end());
  EXPECT_EQ(dumped[0], "");  // the question row, blanked before the dump
  std::string title = run.machine.row(3);
  // For a blank row find_last_not_of returns npos, npos + 1 wraps to 0 and the whole string goes.
  // The later check that dumped[2] is not empty keeps two blank rows from passing as a match.
  title.erase(title.find_last_not_of(' ') + 1);
  EXPECT_EQ(dumped[2], title);
  EXPECT_NE(dumped[2], "");
}

TEST_F(Printouts, FieldDataNoOrEscPrintsNothing) {
  // No skips the printing but still returns true, as yes does; Esc returns false, so a caller can
  // tell it apart.
  run.machine.keys("n");
  EXPECT_TRUE(FieldDataPrintout(run.keltra));
  const std::string question = "LIST field data & DUMP GRAPHICS on printer ? (Y/N/<Esc>) ";
  EXPECT_EQ(run.machine.text(1, 10, static_cast<int>(question.size())), question);
  run.machine.key(platform::key::kEsc);
  EXPECT_FALSE(FieldDataPrintout(run.keltra));
  EXPECT_TRUE(printer().lines().empty());
  EXPECT_TRUE(printer().dumps().empty());
}

TEST_F(Printouts, ResultsYesListsTheModelAndDumps) {
  run.machine.keys("Y").key(platform::key::kEnter);
  ResultsPrintout(run.keltra);
  // Two layers make a single pair, so the table has 6 lines; after the Esc below the count must
  // still be 6.
  ASSERT_EQ(printer().lines().size(), 6u);
  EXPECT_EQ(printer().lines()[5], "                 1.00         10.00     99999.00        20.00");
  EXPECT_EQ(printer().dumps().size(), 1u);
  run.machine.key(platform::key::kEsc);
  ResultsPrintout(run.keltra);
  const std::string question = " LIST RESULTS & DUMP GRAPHICS on printer ? (Y/N/<Esc>) ";
  EXPECT_EQ(run.machine.text(1, 10, static_cast<int>(question.size())), question);
  EXPECT_EQ(printer().lines().size(), 6u);
}

TEST_F(Printouts, APrinterFaultGoesToTheErrorHandler) {
  printer().failWith(platform::errc::kDeviceFault);
  run.machine.keys("Y").key(platform::key::kEnter);
  try {
    ResultsPrintout(run.keltra);
    FAIL() << "the fault should stop the listing";
  } catch (const platform::MachineError& e) {
    EXPECT_EQ(e.code(), platform::errc::kDeviceFault);
  }
  EXPECT_TRUE(printer().dumps().empty());
}

TEST_F(Printouts, EachTableIsOneListingEndedBeforeTheDump) {
  run.machine.keys("y").key(platform::key::kEnter);
  FieldDataPrintout(run.keltra);
  // Each entry is the number of lines printed when a listing ended: 7 for the points, then 7 + 6 =
  // 13 once the model follows.
  EXPECT_EQ(printer().listingEnds(), std::vector<std::size_t>{7});
  run.machine.keys("Y").key(platform::key::kEnter);
  ResultsPrintout(run.keltra);
  EXPECT_EQ(printer().listingEnds(), (std::vector<std::size_t>{7, 13}));
  EXPECT_EQ(printer().dumps().size(), 2u);
}

TEST_F(Printouts, AListingRefusedAtItsEndIsAFaultAndNoDumpFollows) {
  // A printer that takes whole listings (a command) reports its fault when the table ends.
  printer().failListingsWith(platform::errc::kDeviceFault);
  run.machine.keys("y").key(platform::key::kEnter);
  try {
    FieldDataPrintout(run.keltra);
    FAIL() << "the refused listing should not count as printed";
  } catch (const platform::MachineError& e) {
    EXPECT_EQ(e.code(), platform::errc::kDeviceFault);
  }
  // The fault comes only when the listing is ended, so it can stop the dump only because the
  // listing is ended first.
  EXPECT_TRUE(printer().dumps().empty());
}

}  // namespace
}  // namespace keltra
