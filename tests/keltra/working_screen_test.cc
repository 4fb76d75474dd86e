// The interpretation's working screen as the user sees it: every title and line shown as it comes,
// the finished screen left up for a while, and the keys typed meanwhile kept for what follows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "keltra/detail/number_text.h"
#include "keltra/detail/sounding_engine.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/interpretation_screens.h"
#include "support/keltra_run.h"

namespace keltra {
namespace {

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The lowest row of a frame that is not blank, without its surrounding blanks.
std::string LastLine(const platform::PresentedFrame& frame) {
  for (int r = platform::kRows; r >= 1; --r) {
    std::string row = Trimmed(frame.row(r));
    if (!row.empty()) return row;
  }
  return {};
}

// What the working screen should show one after another: titles, progress lines, the last line.
struct ExpectedLines {
  void operator()(const Progress& progress) {
    if (progress.event != Progress::Event::kPassEnded)
      lines.push_back(Trimmed(WorkingScreenLine(progress).view()));
  }
  std::vector<std::string> lines;
};

TEST(ProgressLine, FollowsThePrintTemplates) {
  const float values[] = {0, 0.7f, 0.63f, 0.27113f, 12.3456f, 1.23449f, 999.9994f, 999.9996f,
                          1234.5f, -0.0004f, -2.5f, 1e9f, NAN, INFINITY, -INFINITY,
                          // Ties go away from zero, as in every printed table.
                          1.0625f, -1.0625f, 0.0005f, -0.0005f, 999.9995f};
  for (float v : values) {
    EXPECT_EQ(RmsLine(v).view(), keltra::FormatTemplate(" RMS% = ###.###", {v})) << v;
    EXPECT_EQ(ShiftLine(v, 2 * v).view(),
              keltra::FormatTemplate("Shift = ###.###  RMS% = ###.###", {v, 2 * v}))
        << v;
  }
  EXPECT_EQ(RmsLine(1.0625f).view(), " RMS% =   1.063");
  EXPECT_EQ(RmsLine(-0.0005f).view(), " RMS% =  -0.001");
}

class WorkingScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWennerFilter(run.keltra.filter);
    run.inSurveyArea("AREA");
    // A digitized two-layer curve with field noise that no layered model follows, so that the
    // first pass ends above its target and the smoothed pass follows.
    keltra::Sounding& s = run.keltra.sounding;
    s.title = "AREA 7";
    s.kind = keltra::SoundingKind::kDigitized;
    s.fileName = "AREA7.DGT";
    s.pointCount = s.resistivityCount = 15;
    for (int i = 1; i <= 15; ++i) {
      const float a = 1.5f * std::pow(1.333521f, static_cast<float>(i - 1));
      s.spacings[i] = s.digitizedSpacings[i] = a;
      s.resistivities[i] = s.digitizedResistivities[i] =
          (30 + 70 / (1 + (a / 8) * (a / 8))) * (i % 2 ? 1.06f : 0.94f);
    }
  }
  // Index of the first graphics frame from `from` on, or -1.
  int FirstPlot(int from) {
    const auto& frames = run.machine.presenter().frames();
    for (int i = from; i < static_cast<int>(frames.size()); ++i)
      if (frames[static_cast<std::size_t>(i)].mode != platform::DisplayMode::kText) return i;
    return -1;
  }
  KeltraRun run;
};

TEST_F(WorkingScreen, EveryLineIsShownAsItComesAndTheFinishedScreenBeforeThePlot) {
  ExpectedLines expected;
  const InterpretationResult result =
      InterpretSounding(run.keltra.sounding, {}, std::ref(expected));
  ASSERT_NE(result.smoothedPassEnd, PassEnd::kNotRun) << "the curve should take both passes";
  ASSERT_GE(expected.lines.size(), 6u);

  run.machine.keys("N");  // no options; the script ends at the layering question on the plot
  EXPECT_EQ(run.runFrom(kAutomaticInterpretation), "InterpretationResults");
  const auto& frames = run.machine.presenter().frames();
  const int start = run.machine.presenter().firstFrameWith(" AUTOMATIC INTERPRETATION WORKING ");
  ASSERT_NE(start, -1) << "the working screen was never shown";
  const int plot = FirstPlot(start);
  ASSERT_NE(plot, -1);

  // Each title and line has a frame of its own, in order, where it is the newest line.
  int at = start;
  for (const std::string& line : expected.lines) {
    while (at < plot && LastLine(frames[static_cast<std::size_t>(at)]) != line) ++at;
    ASSERT_LT(at, plot) << "\"" << line << "\" was not shown before the plot";
    ++at;
  }
  // The frame before the plot is the finished working screen with its last line.
  const platform::PresentedFrame& finished = frames[static_cast<std::size_t>(plot - 1)];
  EXPECT_EQ(finished.mode, platform::DisplayMode::kText);
  EXPECT_EQ(LastLine(finished), expected.lines.back());
  EXPECT_TRUE(finished.contains(" INTERPRETING SMOOTHED CURVE ..... "));
  EXPECT_NE(expected.lines.back().find("RMS% TO FIELD CURVE"), std::string::npos);
}

TEST_F(WorkingScreen, TheFinishedScreenStaysUpForItsPauseOnTheClock) {
  run.machine.keys("N");
  EXPECT_EQ(run.runFrom(kAutomaticInterpretation), "InterpretationResults");
  EXPECT_DOUBLE_EQ(run.machine.clock().slept(), kWorkingScreenPause);
  EXPECT_GE(kWorkingScreenPause, 1.5f);
  EXPECT_LE(kWorkingScreenPause, 2.0f);
}

// Keys typed while the interpretation works and pauses answer the screens after it, in order: save
// the layering, a key after its saved-as line, no printout, then choice 6 of the next menu.
TEST_F(WorkingScreen, KeysTypedAheadAnswerTheFollowingScreensInOrder) {
  run.machine.keys("N").keys("Y").keys(" ").keys("N");
  EXPECT_EQ(run.runFrom(kAutomaticInterpretation), "NextActionMenu");
  EXPECT_EQ(run.machine.keysLeft(), 0u);
  EXPECT_EQ(run.keltra.sounding.fileName, "AREA7.LYR");
  EXPECT_TRUE(std::filesystem::exists(run.machine.driveDirectory('C') / "AREA" / "AREA7.LYR"));
  EXPECT_TRUE(run.machine.printer().lines().empty());
  EXPECT_EQ(run.machine.beeps(), 0);  // no key went to a screen that refused it
}

}  // namespace
}  // namespace keltra
