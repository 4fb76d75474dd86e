/*
 * Draws sounding plots on a scripted machine and checks them in two ways: framebuffer pixels are
 * probed for lines and circles, and text cells are read for titles and decade labels. Most tests
 * call the drawing functions directly, while one starts the program at a chosen step and lets it
 * draw. Sounding data counts from 1, so slot 0 of each array is padding. The pixel probes turn
 * values into logarithms and use the framebuffer's current mapping, so they mean something only
 * after a plot has been drawn.
 */
#include "keltra/plots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "keltra/curve_review.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/interpretation_screens.h"
#include "platform/error.h"
#include "platform/scripted/scripted_machine.h"
#include "support/keltra_run.h"

namespace keltra {
namespace {

using platform::DisplayMode;

// Value i of the vectors lands in slot i + 1. The length of a alone drives the loop, so rho must
// be at least as long. Zero and negative values are copied unchecked, which the test of left-out
// points relies on.
keltra::Sounding Field(std::vector<float> a, std::vector<float> rho, std::string kind = "FLD") {
  keltra::Sounding s;
  s.title = "NORTH VALLEY 12B";
  s.kind = keltra::KindOfExtension(kind);
  s.pointCount = static_cast<std::int16_t>(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    s.spacings[i + 1] = a[i];
    s.resistivities[i + 1] = rho[i];
  }
  return s;
}

class Plots : public ::testing::Test {
 protected:
  const platform::Framebuffer& fb() const { return m.screen().framebuffer(); }
  bool Lit(int x, int y) const { return fb().pixel(x, y) != 0; }
  // The pixel half-way along the line between two points given in values (not logarithms).
  bool MidwayLit(float a1, float r1, float a2, float r2) const {
    // Averaging the logarithms gives the geometric mean, where a straight line on log axes has its
    // middle: for 5 and 10 that is about 7.07, not 7.5. All four values must be above zero.
    double x = (std::log10(a1) + std::log10(a2)) / 2, y = (std::log10(r1) + std::log10(r2)) / 2;
    int px = fb().toPixelX(x), py = fb().toPixelY(y);
    for (int dy = -1; dy <= 1; ++dy)
      if (Lit(px, py + dy)) return true;
    return false;
  }
  // The right-hand point of a circle drawn round a point.
  bool CircleAt(float a, float r) const {
    // The radius is added after the logarithm is taken, so it is a distance in decades and does
    // not depend on the spacing.
    int px = fb().toPixelX(std::log10(a) + kCircleRadius), py = fb().toPixelY(std::log10(r));
    return Lit(px, py) || Lit(px - 1, py) || Lit(px + 1, py);
  }
  platform::ScriptedMachine m;
  PlotState plot;
  bool modeTestFailed = false;
};

TEST_F(Plots, OpenPlotScreenSetsTheModeAndViewportOfEachDisplayType) {
  struct Case {
    DisplayType type;
    DisplayMode mode;
    int height, viewportBottom;
  };
  for (Case c : {Case{DisplayType::kEga, DisplayMode::kEga, 350, 300},
                 Case{DisplayType::kMono, DisplayMode::kMono, 350, 300},
                 Case{DisplayType::kCga, DisplayMode::kCga, 200, 170}}) {
    OpenPlotScreen(m.console(), c.type);
    EXPECT_EQ(m.screen().mode(), c.mode) << DisplayLetter(c.type);
    EXPECT_EQ(fb().height(), c.height);
    EXPECT_EQ(fb().viewportLeft(), 200);
    EXPECT_EQ(fb().viewportTop(), 45);
    EXPECT_EQ(fb().viewportRight(), 630);
    EXPECT_EQ(fb().viewportBottom(), c.viewportBottom);
  }
  // On this display the EGA request must throw rather than fall back to another mode.
  m.setDisplay("C");
  EXPECT_THROW(OpenPlotScreen(m.console(), DisplayType::kEga), platform::MachineError);
}

TEST_F(Plots, FieldCurveBreaksWhereTheSpacingDoesNotIncreaseAndCirclesEveryPoint) {
  // Two segments: 1, 2, 5, 10 high, then 5, 10, 20 low.
  std::vector<float> a{1, 2, 5, 10, 5, 10, 20}, rho{300, 250, 200, 150, 40, 35, 30};
  PlotFieldCurve(m.console(), plot, Field(a, rho), DisplayType::kEga, "METERS", modeTestFailed);
  EXPECT_FALSE(modeTestFailed);
  // The labels begin one decade below that of the smallest value: spacing 1 gives 0.1, and
  // resistivity 30, in the decade from 10, gives 1. The leading 0 fills the unused slot.
  EXPECT_EQ(plot.xDecades, (kelsub::XDecades{0, 0.1f, 1, 10, 100, 1000}));
  EXPECT_EQ(plot.yDecades, (kelsub::YDecades{0, 1, 10, 100, 1000}));
  EXPECT_TRUE(MidwayLit(1, 300, 2, 250));
  EXPECT_TRUE(MidwayLit(5, 200, 10, 150));
  EXPECT_TRUE(MidwayLit(5, 40, 10, 35));
  // The spacing falls from 10 back to 5 here. A joining line would pass near spacing 7.07 and
  // resistivity 77.5, where neither segment runs.
  EXPECT_FALSE(MidwayLit(10, 150, 5, 40)) << "no line joins the two segments";
  for (std::size_t i = 0; i < a.size(); ++i)
    EXPECT_TRUE(CircleAt(a[i], rho[i])) << "point " << i + 1;
  EXPECT_EQ(m.text(2, 28, 7), "o--o--o");
  EXPECT_EQ(m.text(3, 26, 12), "FIELD CURVE ");
}

TEST_F(Plots, PointsWithoutAPlaceOnLogAxesAreLeftOutAndThePlotGoesOn) {
  // The second and fourth resistivities, 0 and -5, have no logarithm.
  std::vector<float> a{2, 4, 8, 16, 32}, rho{50, 0, 50, -5, 50};
  PlotFieldCurve(m.console(), plot, Field(a, rho, "DGT"), DisplayType::kEga, "FEET",
                 modeTestFailed);
  EXPECT_FALSE(modeTestFailed);
  EXPECT_TRUE(CircleAt(2, 50));
  EXPECT_TRUE(CircleAt(8, 50));
  EXPECT_TRUE(CircleAt(32, 50));
  // A line drawn straight from 2 to 8 at resistivity 50 would cross this probe and the next, so
  // the pair also shows that the gap is not bridged.
  EXPECT_FALSE(CircleAt(4, 50));
  EXPECT_FALSE(MidwayLit(2, 50, 4, 50)) << "the left-out point has no joining lines";
  EXPECT_EQ(m.text(3, 26, 15), "DIGITIZED CURVE");
  EXPECT_EQ(m.text(25, 35, 30), "ELECTRODE SPACING (a) IN FEET ");
}

TEST_F(Plots, FieldCurveOnADisplayWithoutThatModeMarksTheProbeAndFinishes) {
  m.setDisplay("N");
  PlotFieldCurve(m.console(), plot, Field({1.5f, 15, 150}, {30, 100, 300}), DisplayType::kEga,
                 "METERS", modeTestFailed);
  // The missing mode is reported through the flag, not by an exception as in OpenPlotScreen, and
  // the text is still printed.
  EXPECT_TRUE(modeTestFailed);
  EXPECT_EQ(m.text(3, 63, 16), "NORTH VALLEY 12B");
}

TEST_F(Plots, LabelsStandAtTheirRowsAndColumns) {
  PlotFieldCurve(m.console(), plot, Field({1.5f, 15, 150}, {30, 100, 300}), DisplayType::kCga,
                 "METERS", modeTestFailed);
  // Title ends at column 78.
  EXPECT_EQ(m.text(3, 62, 18), " NORTH VALLEY 12B ");
  // y numbers: last digit in column 23, trailing blank in 24.
  EXPECT_EQ(m.text(4, 19, 6), " 1000 ");
  EXPECT_EQ(m.text(10, 20, 5), " 100 ");
  EXPECT_EQ(m.text(16, 21, 4), " 10 ");
  EXPECT_EQ(m.text(22, 22, 3), " 1 ");
  // x numbers on row 23; the last at 78 - floor(log 1000) = 75.
  EXPECT_EQ(m.text(23, 24, 4), " .1 ");
  EXPECT_EQ(m.text(23, 37, 3), " 1 ");
  EXPECT_EQ(m.text(23, 50, 4), " 10 ");
  EXPECT_EQ(m.text(23, 63, 5), " 100 ");
  // The other numbers step by 13 columns, which would put this one at 76 and its six characters
  // past column 80; from 75 it ends exactly at the edge.
  EXPECT_EQ(m.text(23, 75, 6), " 1000 ");
  EXPECT_EQ(m.text(25, 35, 32), "ELECTRODE SPACING (a) IN METERS ");
  std::string down;
  // One letter a row puts T on row 10, a blank on row 16 and M on row 22. Those are also label
  // rows, which is why the label checks below find these characters in column 17.
  for (int row = 5; row <= 22; ++row) down += m.text(row, 17, 1);
  EXPECT_EQ(down, "RESISTIVITY  OHM|M");
}

// Columns 17 to 24 of the four y-label rows: the axis title's letter, then the label ending in its
// blank at column 24.
std::vector<std::string> YLabelColumns(const platform::ScriptedMachine& m) {
  std::vector<std::string> rows;
  for (int row : {4, 10, 16, 22}) rows.push_back(m.text(row, 17, 8));
  return rows;
}

TEST_F(Plots, DecadeLabelsAreWholePowersOfTenBesideTheAxisTitle) {
  struct Case {
    std::vector<float> resistivities;
    std::vector<std::string> columns;  // rows 4, 10, 16 and 22
  };
  // The bottom label is again one decade below that of the smallest resistivity: 0.003 lies in the
  // decade from .001, so it is 1E-04. Powers below .01 appear in exponent form.
  const Case cases[] = {
      {{0.3f, 0.8f, 2}, {"     10 ", "T     1 ", "     .1 ", "M   .01 "}},
      {{0.003f, 0.01f, 0.02f}, {"     .1 ", "T   .01 ", "  1E-03 ", "M 1E-04 "}},
      {{30, 100, 300}, {"   1000 ", "T   100 ", "     10 ", "M     1 "}},
      // The longest label beside the title: its leading blank gives way to the letter.
      {{3e4f, 1e5f, 2e5f}, {"1000000 ", "T100000 ", "  10000 ", "M  1000 "}},
  };
  for (const Case& c : cases) {
    PlotFieldCurve(m.console(), plot, Field({1.5f, 15, 150}, c.resistivities), DisplayType::kEga,
                   "METERS", modeTestFailed);
    EXPECT_EQ(YLabelColumns(m), c.columns) << c.resistivities[0];
  }
}

TEST(PlotScreens, ASoundingBelowOneOhmMetreIsLabelledInWholeDecades) {
  KeltraRun run;
  run.inSurveyArea("AREA");
  ProgramState& st = run.state();
  keltra::Sounding& s = run.keltra.sounding;
  s.title = "SALT FLAT 3";
  s.soundingNumber = "3";
  s.kind = keltra::SoundingKind::kField;
  s.fileName = "SALT3.FLD";
  s.pointCount = s.resistivityCount = 3;
  s.spacings[1] = 0.5f, s.spacings[2] = 5, s.spacings[3] = 50;
  s.resistivities[1] = 2, s.resistivities[2] = 0.8f, s.resistivities[3] = 0.3f;
  st.typedIn = true;
  EXPECT_EQ(run.runFrom(kCurveReview), "CurveReview");  // the plot, with its question
  ASSERT_TRUE(run.machine.screen().graphics());
  const std::vector<std::string> yLabels = {"     10 ", "T     1 ", "     .1 ", "M   .01 "};
  EXPECT_EQ(YLabelColumns(run.machine), yLabels);
  EXPECT_EQ(run.machine.text(23, 24, 5), " .01 ");
  EXPECT_EQ(run.machine.text(23, 37, 4), " .1 ");
  EXPECT_EQ(run.machine.text(23, 50, 3), " 1 ");
  EXPECT_EQ(run.machine.text(23, 63, 4), " 10 ");
  EXPECT_EQ(run.machine.text(23, 76, 5), " 100 ");

  // Interpreted, a digitized curve between 2 and 0.3 ohm-m keeps the same y decades.
  KeltraRun interpreted;
  // Starting at the interpretation step passes by the title screen, which otherwise fills the
  // filter.
  InitWennerFilter(interpreted.keltra.filter);
  interpreted.state() = st;
  keltra::Sounding& d = interpreted.keltra.sounding;
  d.title = "SALT FLAT 3";
  d.kind = keltra::SoundingKind::kDigitized;
  d.fileName = "SALT3.DGT";
  d.pointCount = d.resistivityCount = 15;
  for (int i = 1; i <= 15; ++i) {
    // The factor is the eighth root of ten, so the points lie eight to a decade, from 1.5 to about
    // 84. The resistivity falls from about 1.94 to 0.32, within the same decades as the field
    // curve above.
    float a = 1.5f * std::pow(1.333521f, static_cast<float>(i - 1));
    d.spacings[i] = d.digitizedSpacings[i] = a;
    d.resistivities[i] = d.digitizedResistivities[i] = 0.3f + 1.7f / (1 + (a / 8) * (a / 8));
  }
  interpreted.machine.keys("N");  // no options; the script ends at the save question
  EXPECT_EQ(interpreted.runFrom(kAutomaticInterpretation), "InterpretationResults");
  ASSERT_TRUE(interpreted.machine.screen().graphics());
  EXPECT_EQ(interpreted.machine.text(3, 43, 10), "CALCULATED");
  EXPECT_EQ(YLabelColumns(interpreted.machine), yLabels);
}

TEST_F(Plots, LabelPlotTitlesRewritesOnlyTheTitles) {
  PlotFieldCurve(m.console(), plot, Field({1.5f, 15, 150}, {30, 100, 300}), DisplayType::kEga,
                 "FEET", modeTestFailed);
  // Wiping both rows first means neither check can pass on text left by the plot: row 23 must stay
  // blank, and the unit must change from FEET to METERS.
  m.console().locate(23, 1);
  m.console().print(std::string(80, ' '));
  m.console().locate(25, 1);
  m.console().print(std::string(79, ' '));
  LabelPlotTitles(m.console(), "NORTH VALLEY 12B", "METERS");
  EXPECT_EQ(m.row(23), std::string(80, ' '));
  EXPECT_EQ(m.text(25, 35, 31), "ELECTRODE SPACING (a) IN METERS");
  EXPECT_EQ(m.text(3, 63, 16), "NORTH VALLEY 12B");
}

TEST_F(Plots, InterpretationShowsCalculatedLineDigitizedCirclesAndTheStaircase) {
  keltra::PointArray spacings{}, digitized{}, calculated{};
  keltra::LayeredModel model;
  model.layerCount = 3;
  float x[] = {0, 10, 13.33521f, 17.78279f};
  for (int i = 1; i <= 3; ++i) {
    spacings[i] = x[i];
    digitized[i] = 150;
    calculated[i] = 150;
  }
  digitized[2] = 300;  // off the calculated line: its circle stands apart
  // Each depth is the bottom of its layer; the last layer has no bottom and takes the marker depth
  // instead.
  model.layerDepths = {0, 20, 200, keltra::kBottomLayerDepth};
  model.layerResistivities = {0, 50, 500, 50};
  PlotInterpretation(m.console(), plot, {spacings, digitized, calculated, model}, "AREA 7",
                     DisplayType::kEga, "METERS");
  EXPECT_EQ(plot.xDecades, (kelsub::XDecades{0, 1, 10, 100, 1000, 10000}));
  EXPECT_TRUE(MidwayLit(10, 150, 13.33521f, 150));
  EXPECT_TRUE(CircleAt(13.33521f, 300));
  // Staircase: layer 1 from depth 2 to 20 at 50, up to 500 at depth 20, on to 200, down to 50.
  EXPECT_TRUE(MidwayLit(2, 50, 20, 50));
  EXPECT_TRUE(MidwayLit(20, 60, 20, 400));
  EXPECT_TRUE(MidwayLit(20, 500, 200, 500));
  EXPECT_TRUE(MidwayLit(200, 60, 200, 400));
  EXPECT_TRUE(MidwayLit(200, 50, 2000, 50));
  // A tenth of 20 is 2, and this probe sits near 1.34, to the left of it.
  EXPECT_FALSE(MidwayLit(1.2f, 50, 1.5f, 50)) << "the first step starts at a tenth of its depth";
  EXPECT_EQ(m.text(2, 28, 7), "o  o  o");
  EXPECT_EQ(m.text(2, 43, 10), " ---------");
  EXPECT_EQ(m.text(3, 26, 9), "DIGITIZED");
  EXPECT_EQ(m.text(3, 43, 10), "CALCULATED");
  EXPECT_EQ(m.text(25, 35, 42), "ELECTRODE SPACING (a), OR DEPTH, IN METERS");
  // The depth in the axis title belongs to that plot alone: the next field plot names spacings.
  PlotFieldCurve(m.console(), plot, Field({1.5f, 15, 150}, {30, 100, 300}), DisplayType::kEga,
                 "METERS", modeTestFailed);
  // This title has 31 characters against 42 before it, so the 11 blanks show that nothing of the
  // longer one is left.
  EXPECT_EQ(m.text(25, 35, 42), "ELECTRODE SPACING (a) IN METERS" + std::string(11, ' '));
}

}  // namespace
}  // namespace keltra
