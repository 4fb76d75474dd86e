#include "keltra/detail/sounding_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kelsub/sounding_file.h"
#include "keltra/detail/number_text.h"
#include "keltra/detail/resistivity_transform.h"
#include "keltra/digitize.h"
#include "keltra/engine_error.h"
#include "keltra/interpretation_screens.h"
#include "keltra/plots.h"
#include "keltra/steps.h"
#include "platform/error.h"
#include "support/keltra_run.h"

namespace keltra {
namespace {

using keltra::PointArray;

/// Everything an interpretation tells, in order, as text.
struct RecordingReport {
  void operator()(const Progress& progress) {
    const std::string line(WorkingScreenLine(progress).view());
    switch (progress.event) {
      case Progress::Event::kPassStarted: said.push_back("start" + line); break;
      case Progress::Event::kPassEnded: ends.push_back(progress.end); break;
      case Progress::Event::kFinished: said.push_back("end" + line); break;
      default: said.push_back(line);
    }
  }
  std::vector<std::string> said;
  std::vector<PassEnd> ends;
};

struct RecordingSplineReport : keltra::SplineReport {
  void error(std::string_view message) override { said.emplace_back(message); }
  std::vector<std::string> said;
};

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWennerFilter(run.keltra.filter);
    run.inSurveyArea("AREA");
    run.state().surveyArea = "AREA";
  }
  std::filesystem::path area() const { return run.machine.driveDirectory('C') / "AREA"; }

  // A field sounding of a two-layer earth, measured at spacings of the crew's choosing.
  void FieldSounding() {
    keltra::Sounding& s = run.keltra.sounding;
    s.title = "AREA 3";
    s.kind = keltra::SoundingKind::kField;
    s.fileName = "AREA3.FLD";
    const float a[] = {1, 1.5f, 2, 3, 5, 7, 10, 15, 20, 30, 50, 70, 100};
    const int n = static_cast<int>(std::size(a));
    s.pointCount = s.resistivityCount = static_cast<std::int16_t>(n);
    for (int i = 1; i <= n; ++i) {
      s.spacings[i] = a[i - 1];
      const float ratio = a[i - 1] / 6.0f;
      s.resistivities[i] = 25.0f + 95.0f / (1.0f + ratio * ratio);
    }
  }

  // A digitized sounding loaded from a DGT file of the test data, as the load screen reads it.
  void LoadDigitized(const char* name) {
    const std::string contents =
        platform::ScriptedMachine::readHostFile(std::filesystem::path(TEST_DATA_DIR) / name);
    platform::ScriptedMachine::writeHostFile(area() / name, contents);
    keltra::Sounding& s = run.keltra.sounding;
    s.kind = keltra::SoundingKind::kDigitized;
    s.fileName = name;
    const keltra::SoundingFileHeader header =
        kelsub::ReadSoundingFile(run.keltra.files(), kelsub::SoundingPath("C:", "AREA", name),
                                 s.digitizedSpacings, s.digitizedResistivities);
    s.title = header.title;
    s.pointCount = s.resistivityCount = header.pointCount;
    s.spacings = s.digitizedSpacings;
    s.resistivities = s.digitizedResistivities;
  }

  // The working screen's lines from row 5 down to the first empty row.
  std::vector<std::string> ScreenLines() const {
    std::vector<std::string> lines;
    for (int r = 5; r <= 25; ++r) {
      std::string text = run.machine.row(r);
      text.erase(text.find_last_not_of(' ') + 1);
      if (text.empty()) break;
      lines.push_back(text);
    }
    return lines;
  }

  // Interprets the current digitized sounding on the screens with `options`, up to the working
  // screen's end.
  void InterpretOnTheScreens(const InterpretationOptions& options = {}) {
    StartInterpretation(run.keltra.interpretation, run.keltra.sounding, run.keltra.filter);
    ResetOptions(run.keltra.interpretation);
    run.keltra.interpretation.options = options;
    InterpretationWorking(run.keltra);
  }

  static void ExpectSameModel(const keltra::LayeredModel& a, const keltra::LayeredModel& b) {
    ASSERT_EQ(a.layerCount, b.layerCount);
    for (int i = 1; i <= a.layerCount; ++i) {
      EXPECT_EQ(a.layerDepths[i], b.layerDepths[i]) << i;
      EXPECT_EQ(a.layerResistivities[i], b.layerResistivities[i]) << i;
    }
  }

  KeltraRun run;
};

TEST_F(Engine, WithoutAConsoleDigitizingAndInterpretingGiveWhatTheScreensGive) {
  FieldSounding();
  const keltra::Sounding field = run.keltra.sounding;
  PlotFieldCurve(run.keltra);
  // The digitizing screen (no save), the options (none), the working screen, then the results
  // wait at the save question.
  run.machine.keys("N").keys("N");
  ASSERT_EQ(run.runFrom(kDigitizeSounding), "InterpretationResults");
  const keltra::Sounding& screens = run.keltra.sounding;

  RecordingSplineReport splineReport;
  const DigitizedCurve curve = DigitizeCurve(field, splineReport);
  EXPECT_TRUE(splineReport.said.empty());
  EXPECT_FALSE(curve.splineRefused || curve.samplingRefused);
  ASSERT_EQ(curve.pointCount, screens.pointCount);
  ASSERT_GT(curve.pointCount, 10);
  for (int i = 1; i <= curve.pointCount; ++i) {
    EXPECT_EQ(curve.spacings[i], screens.digitizedSpacings[i]) << i;
    EXPECT_EQ(curve.resistivities[i], screens.digitizedResistivities[i]) << i;
  }
  keltra::Sounding digitized = field;
  StoreDigitizedCurve(curve, digitized);
  EXPECT_EQ(digitized.spacings, field.spacings);  // the field points stay

  const keltra::Sounding before = digitized;
  RecordingReport report;
  const InterpretationResult result = InterpretSounding(digitized, {}, std::ref(report));
  ExpectSameModel(result.model, run.keltra.model);
  EXPECT_EQ(result.calculatedCurve, run.keltra.interpretation.calculatedCurve);
  EXPECT_EQ(result.fieldCurveRms, run.keltra.interpretation.fieldCurveRms);
  EXPECT_EQ(result.firstPassEnd, run.keltra.interpretation.firstPassEnd);
  EXPECT_EQ(result.smoothedPassEnd, run.keltra.interpretation.smoothedPassEnd);
  EXPECT_EQ(result.iterationCount, run.keltra.interpretation.iterationCount);
  EXPECT_EQ(digitized.digitizedResistivities, before.digitizedResistivities);
  ASSERT_FALSE(report.said.empty());
  EXPECT_EQ(report.said.front(), "start" + std::string(kFirstPassTitle));
  EXPECT_EQ(report.said.back(), "end" + std::string(FieldCurveLine(result.fieldCurveRms).view()));
  EXPECT_EQ(report.ends.size(), result.smoothedPassEnd == PassEnd::kNotRun ? 1u : 2u);
}

TEST_F(Engine, TheWorkingScreenShowsWhatTheReportTells) {
  LoadDigitized("KEARTH.DGT");
  InterpretOnTheScreens();
  RecordingReport report;
  InterpretSounding(run.keltra.sounding, {}, std::ref(report));
  // The smoothed pass clears the screen: it shows that pass's lines and the last line.
  ASSERT_EQ(report.ends.size(), 2u);
  std::vector<std::string> expected;
  bool secondPass = false;
  for (const std::string& said : report.said) {
    if (said == "start" + std::string(kSmoothedPassTitle)) secondPass = true;
    if (secondPass && said.rfind("start", 0) != 0)
      expected.push_back(said.rfind("end", 0) == 0 ? said.substr(3) : said);
  }
  EXPECT_EQ(ScreenLines(), expected);
  EXPECT_EQ(run.machine.text(3, 22, 35), kSmoothedPassTitle);
}

TEST_F(Engine, ATwoPassInterpretationLeavesTheSoundingAsItWas) {
  LoadDigitized("KEARTH.DGT");
  const keltra::Sounding before = run.keltra.sounding;
  InterpretOnTheScreens();
  ASSERT_TRUE(run.keltra.interpretation.smoothedPass);
  const keltra::Sounding& after = run.keltra.sounding;
  EXPECT_EQ(after.pointCount, before.pointCount);
  EXPECT_EQ(after.digitizedSpacings, before.digitizedSpacings);
  EXPECT_EQ(after.digitizedResistivities, before.digitizedResistivities);
  EXPECT_EQ(after.spacings, before.spacings);
  EXPECT_EQ(after.resistivities, before.resistivities);
  const keltra::LayeredModel first = run.keltra.model;

  // Choice 4 of the next-action menu, no options: the same curve gives the same model.
  run.machine.keys("4").keys("N").keys("N").keys("N");
  ASSERT_EQ(run.runFrom(kNextActionMenu), "NextActionMenu");
  EXPECT_EQ(run.keltra.sounding.digitizedResistivities, before.digitizedResistivities);
  ExpectSameModel(run.keltra.model, first);
}

TEST_F(Engine, TheSplinesRefusalsAreToldAndFlagged) {
  struct Case {
    std::vector<float> spacings;
    const char* said;  // nullptr: nothing
    bool splineRefused, samplingRefused;
  };
  const Case cases[] = {
      {{1, 2, 4, 8}, nullptr, false, false},
      {{1, 4}, "ERROR IN SPLIN1", true, false},
      {{4, 2, 1}, "ERROR IN CUBIC1", false, true},                 // last spacing below the first
      {{1, 100, 10000, 1000000}, "ERROR IN CUBIC1", false, true},  // 49 samples
  };
  for (const Case& c : cases) {
    keltra::Sounding field;
    field.kind = keltra::SoundingKind::kField;
    field.pointCount = static_cast<std::int16_t>(c.spacings.size());
    for (std::size_t i = 0; i < c.spacings.size(); ++i) {
      field.spacings[i + 1] = c.spacings[i];
      field.resistivities[i + 1] = 10.0f * static_cast<float>(i + 1);
    }
    RecordingSplineReport report;
    const DigitizedCurve curve = DigitizeCurve(field, report);
    EXPECT_EQ(curve.splineRefused, c.splineRefused) << c.spacings.size();
    EXPECT_EQ(curve.samplingRefused, c.samplingRefused) << c.spacings.size();
    EXPECT_EQ(report.said, c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
    if (c.samplingRefused) {
      EXPECT_EQ(curve.pointCount, 0);
    }
    // The default report is silent and gives the same curve.
    const DigitizedCurve silent = DigitizeCurve(field);
    EXPECT_EQ(silent.pointCount, curve.pointCount);
    EXPECT_EQ(silent.resistivities, curve.resistivities);
  }
}

TEST_F(Engine, TheFitToTheFieldCurveIsToldHonestly) {
  // A K earth fitted in two passes: the smoothed pass fits its own curve closely while the kept
  // model misses the digitized curve by far more.
  LoadDigitized("KEARTH.DGT");
  InterpretOnTheScreens();
  const Interpretation& run1 = run.keltra.interpretation;
  ASSERT_TRUE(run1.smoothedPass);
  const float field = keltra::RmsPercent(run.keltra.sounding.digitizedResistivities,
                                         run1.calculatedCurve, run.keltra.sounding.pointCount);
  EXPECT_EQ(run1.fieldCurveRms, field);
  EXPECT_GT(field, 10.0f);
  EXPECT_LT(run1.keptRms, 2.0f);
  std::vector<std::string> lines = ScreenLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), FieldCurveLine(field).view());
  EXPECT_EQ(lines.back().substr(0, 23), " RMS% TO FIELD CURVE = ");
  EXPECT_EQ(lines[lines.size() - 2].rfind(" RMS% = ", 0), 0u);
  // The last progress line tells the smoothed fit, not this one.
  EXPECT_NE(lines[lines.size() - 2].substr(8), lines.back().substr(23));
}

TEST_F(Engine, NoLayerOfImpossibleResistivityIsEverAResult) {
  // An HK earth at 6 layers per cycle: the search ends on its floor and the filter then gives
  // calculated values below zero, from which the ratio correction would flip signs.
  LoadDigitized("HKEARTH.DGT");
  const keltra::Sounding loaded = run.keltra.sounding;
  // Full entry; options: 6 layers per cycle; results: no save, no printout.
  run.machine.keys("Y").line("").line("6").line("").keys("N").keys("N");
  ASSERT_EQ(run.runFrom(kAutomaticInterpretation), "NextActionMenu");  // no error on the way
  const Interpretation& done = run.keltra.interpretation;
  EXPECT_EQ(done.options.layersPerCycle, 6.0f);
  EXPECT_TRUE(done.firstPassEnd == PassEnd::kImpossibleLayer ||
              done.smoothedPassEnd == PassEnd::kImpossibleLayer);
  const keltra::LayeredModel& model = run.keltra.model;
  ASSERT_EQ(model.layerCount, 33);
  for (int i = 1; i <= 33; ++i) {
    EXPECT_GT(model.layerResistivities[i], 0.0f) << i;
    EXPECT_TRUE(std::isfinite(model.layerResistivities[i])) << i;
    EXPECT_GT(done.calculatedCurve[i], 0.0f) << i;
  }
  EXPECT_TRUE(std::isfinite(done.fieldCurveRms));
  // The console-free interpretation keeps the same model.
  InterpretationOptions six;
  six.layersPerCycle = 6;
  ExpectSameModel(InterpretSounding(loaded, six).model, model);
}

TEST(ImpossibleModels, AreNeverAResultNotEvenFromAPassesStart) {
  // Curves that fall far faster than any earth's: the calculated curve of a pass's starting model
  // (or of a search trial) can dip below zero before any step is taken.
  struct Case {
    int n;
    float slope;  // decades of resistivity per 1/8 decade of spacing
    float shift, layersPerCycle;
  };
  const Case cases[] = {{33, -0.3f, 0, 8},  {33, -0.3f, 1, 6},  {20, -0.3f, 0, 6},
                        {20, -0.3f, 1, 6},  {33, -0.25f, 0, 6}, {33, -0.25f, 1, 6},
                        {20, -0.35f, 0, 8}, {33, -0.2f, 0, 8}};
  int refused = 0;
  for (const Case& c : cases) {
    keltra::Sounding d;
    d.kind = keltra::SoundingKind::kDigitized;
    d.pointCount = d.resistivityCount = static_cast<std::int16_t>(c.n);
    float a = 1;
    for (int i = 1; i <= c.n; ++i) {
      d.digitizedSpacings[i] = a;
      a *= kDigitizingStep;
      d.digitizedResistivities[i] = std::pow(10.0f, 2.0f + c.slope * static_cast<float>(i - 1));
    }
    InterpretationOptions options;
    options.shiftFactor = c.shift;
    options.layersPerCycle = c.layersPerCycle;
    const std::string which = std::to_string(c.n) + " " + std::to_string(c.slope) + " " +
                              std::to_string(c.shift) + " " + std::to_string(c.layersPerCycle);
    try {
      const InterpretationResult result = InterpretSounding(d, options);
      ASSERT_EQ(result.model.layerCount, c.n) << which;
      for (int i = 1; i <= c.n; ++i) {
        EXPECT_GT(result.model.layerResistivities[i], 0.0f) << which << " layer " << i;
        EXPECT_TRUE(std::isfinite(result.model.layerResistivities[i])) << which << " layer " << i;
        EXPECT_GT(result.calculatedCurve[i], 0.0f) << which << " point " << i;
      }
    } catch (const EngineError& e) {
      // No starting model is possible: the curve is refused.
      EXPECT_EQ(e.failure(), EngineFailure::kNoPossibleModel) << which;
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, static_cast<int>(std::size(cases)));
}

TEST(FieldCurveLine, FollowsThePrintTemplate) {
  const float values[] = {0, 0.589f, 21.25f, 999.9994f, 1234.5f, NAN, INFINITY};
  for (float v : values)
    EXPECT_EQ(FieldCurveLine(v).view(),
              keltra::FormatTemplate(" RMS% TO FIELD CURVE = ###.###", {v}))
        << v;
}

}  // namespace
}  // namespace keltra
