#include "keltra/detail/interpretation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "keltra/detail/number_text.h"
#include "keltra/engine_error.h"
#include "keltra/interpretation_screens.h"
#include "platform/error.h"
#include "platform/scripted/scripted_machine.h"

namespace keltra {
namespace {

using keltra::PointArray;

// A digitized curve computed by the forward model from a layered earth with boundaries at
// `shift` x the spacings, so that the interpretation can fit it closely.
struct Curve {
  int n;
  float shift;
  std::vector<float> rho;  // resistivity per layer, 1..n as 0..n-1
};

class InterpretationTest : public ::testing::Test {
 protected:
  void SetUp() override { InitWennerFilter(filter); }

  void MakeSounding(const Curve& curve, float firstSpacing = 1.5f) {
    const int n = curve.n;
    sounding = keltra::Sounding{};
    sounding.kind = keltra::SoundingKind::kDigitized;
    sounding.pointCount = static_cast<std::int16_t>(n);
    sounding.resistivityCount = sounding.pointCount;
    for (int i = 1; i <= n; ++i)
      sounding.digitizedSpacings[i] =
          i == 1 ? firstSpacing : sounding.digitizedSpacings[i - 1] * kDigitizingStep;
    // The earth: layer i down to shift x X(i).
    Interpretation earth;
    StartInterpretation(earth, sounding, filter);
    earth.options.shiftFactor = curve.shift;
    earth.stepRatio = std::pow(10.0f, 1.0f / 8.0f);
    BuildDepths(earth);
    for (int i = 1; i <= n; ++i) {
      earth.layerRho[i] = curve.rho[static_cast<std::size_t>(i - 1)];
      sounding.digitizedResistivities[i] = 1;
    }
    ForwardModel(filter, earth.tables, n, earth.thicknesses, earth.layerRho, 0,
                 sounding.digitizedResistivities, earth.calculated);
    for (int i = 1; i <= n; ++i) sounding.digitizedResistivities[i] = earth.calculated[i];
  }

  // Full entry with default options, as the screens run it.
  void Interpret() {
    StartInterpretation(run, sounding, filter);
    ResetOptions(run);
  }
  void Work() {
    InterpretCurve(run, model, filter,
                   [this](const Progress& progress) { ShowProgress(machine.console(), progress); });
  }
  /// The error code an interpretation of `curve` ends with after `setUp` (0: none).
  template <typename SetUp>
  std::optional<EngineFailure> FailureOf(const Curve& curve, SetUp&& setUp) {
    MakeSounding(curve);
    Interpret();
    setUp();
    try {
      Work();
    } catch (const EngineError& e) {
      return e.failure();
    }
    return std::nullopt;
  }

  // The progress lines: the lines from row 5 but the last, which states the fit to the field
  // curve.
  std::vector<std::string> ProgressLines() const {
    std::vector<std::string> lines = Lines();
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return lines;
    EXPECT_EQ(lines.back().rfind(" RMS% TO FIELD CURVE = ", 0), 0u) << lines.back();
    lines.pop_back();
    return lines;
  }

  // Lines from row 5 down to the first empty row.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int r = 5; r <= 25; ++r) {
      std::string text = machine.row(r);
      text.erase(text.find_last_not_of(' ') + 1);
      if (text.empty()) break;
      lines.push_back(text);
    }
    return lines;
  }

  // The kept model, run through the forward model again, gives the kept calculated curve.
  void ExpectKeptModelIsConsistent() {
    const int n = model.layerCount;
    ASSERT_EQ(n, sounding.pointCount);
    EXPECT_EQ(model.layerDepths[n], 99999.0f);
    for (int i = 2; i < n; ++i) EXPECT_GT(model.layerDepths[i], model.layerDepths[i - 1]) << i;
    PointArray h{}, rho = model.layerResistivities, calc{};
    for (int i = 1; i < n; ++i)
      h[i] = model.layerDepths[i] - (i == 1 ? 0 : model.layerDepths[i - 1]);
    SamplingTables tables = run.tables;
    ForwardModel(filter, tables, n, h, rho, 0, sounding.digitizedResistivities, calc);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(calc[i], run.calculatedCurve[i], 1e-4f * calc[i]) << i;
  }

  platform::ScriptedMachine machine;
  WennerFilter filter;
  keltra::Sounding sounding;
  keltra::LayeredModel model;
  Interpretation run;
};

const Curve kThreeLayers{25, 0.45f, [] {
                           std::vector<float> rho;
                           for (int i = 1; i <= 25; ++i)
                             rho.push_back(i <= 6 ? 120.0f : i <= 14 ? 15.0f : 400.0f);
                           return rho;
                         }()};

TEST_F(InterpretationTest, UniformEarthFinishesInTheFirstPass) {
  MakeSounding({12, 0.5f, std::vector<float>(12, 100.0f)});
  Interpret();
  Work();
  EXPECT_EQ(machine.text(3, 23, 34), " AUTOMATIC INTERPRETATION WORKING ");
  EXPECT_EQ(machine.cell(3, 23).bg, platform::kWhite);
  // Every trial of the search fits equally, so only the first improves on the start.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Shift =   0.700  RMS% =   0.020", " RMS% =   0.000",
                                               " RMS% TO FIELD CURVE =   0.000"}));
  EXPECT_EQ(run.firstPassEnd, PassEnd::kTargetReached);
  EXPECT_EQ(run.smoothedPassEnd, PassEnd::kNotRun);
  EXPECT_FALSE(run.smoothedPass);
  EXPECT_EQ(run.options.shiftFactor, 0.7f);
  EXPECT_EQ(model.layerDepths[1], 1.5f * 0.7f);
  // The curve is the uniform earth's 99.98; one correction by 99.98 / 99.96 gives back 100.
  EXPECT_NEAR(model.layerResistivities[5], 100.0f, 1e-3f);
  ExpectKeptModelIsConsistent();
}

TEST_F(InterpretationTest, TypedShiftFactorIsNotSearchedAndSetsTheDepths) {
  MakeSounding(kThreeLayers);
  Interpret();
  run.options.shiftFactor = 0.5f;
  Work();
  for (const std::string& line : ProgressLines()) EXPECT_EQ(line.rfind(" RMS% = ", 0), 0u) << line;
  float depth = 1.5f * 0.5f;
  const float ratio = std::pow(10.0f, 1.0f / 8.0f);
  for (int i = 1; i < 25; ++i, depth *= ratio) EXPECT_EQ(model.layerDepths[i], depth) << i;
  EXPECT_EQ(model.layerDepths[25], 99999.0f);
  EXPECT_EQ(run.options.shiftFactor, 0.5f);
}

TEST_F(InterpretationTest, SearchStopsAtTheFirstTrialThatDoesNotImprove) {
  MakeSounding(kThreeLayers);
  Interpret();
  Work();
  std::vector<std::string> lines = Lines();
  std::vector<float> shifts, rms;
  for (const std::string& line : lines) {
    if (line.rfind("Shift = ", 0) != 0) break;
    shifts.push_back(keltra::ValueOf(line.substr(8)));
    rms.push_back(keltra::ValueOf(line.substr(24)));
  }
  ASSERT_GE(shifts.size(), 2u);
  ASSERT_LT(shifts.size(), 10u);
  float factor = 0.7f;
  for (std::size_t i = 0; i < shifts.size(); ++i, factor *= 0.9f) {
    EXPECT_NEAR(shifts[i], factor, 0.0005f);
    if (i > 0) {
      EXPECT_LT(rms[i], rms[i - 1]);
    }
  }
  EXPECT_EQ(run.bestShift, factor / 0.9f);  // the last printed trial
  EXPECT_EQ(run.options.shiftFactor, run.bestShift);
  EXPECT_EQ(model.layerDepths[1], 1.5f * run.bestShift);
  ExpectKeptModelIsConsistent();
}

TEST_F(InterpretationTest, SearchThatAlwaysImprovesPrintsTenLines) {
  // Resistivity rising steadily with depth, and layers spread over three per decade, so that
  // ever shallower layers fit better.
  Curve gradient{25, 0.5f, {}};
  for (int i = 1; i <= 25; ++i)
    gradient.rho.push_back(std::pow(10.0f, 1 + static_cast<float>(i) / 12.0f));
  MakeSounding(gradient);
  Interpret();
  run.options.layersPerCycle = 3;
  run.rmsTarget = 100;  // finish at the first iteration, so the search's lines stay on the screen
  Work();
  EXPECT_EQ(run.firstPassEnd, PassEnd::kTargetReached);
  std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 10u);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(lines[static_cast<std::size_t>(i)].rfind("Shift = ", 0), 0u);
  EXPECT_EQ(lines[10].rfind(" RMS% = ", 0), 0u);
  float factor = 0.7f;
  for (int i = 1; i <= 9; ++i) factor *= 0.9f;
  EXPECT_EQ(run.bestShift, factor);
  EXPECT_EQ(lines[9].substr(0, 16), "Shift =   0.271 ");
}

TEST_F(InterpretationTest, UnfinishedFirstPassRunsTheSmoothedPass) {
  MakeSounding(kThreeLayers);
  // Field noise the layered model cannot follow keeps the first pass above 2 %.
  for (int i = 1; i <= 25; ++i) sounding.digitizedResistivities[i] *= i % 2 ? 1.06f : 0.94f;
  const PointArray observed = sounding.digitizedResistivities;
  Interpret();
  Work();
  EXPECT_TRUE(run.firstPassEnd == PassEnd::kRmsRose ||
              run.firstPassEnd == PassEnd::kSmallImprovement);
  EXPECT_TRUE(run.smoothedPass);
  EXPECT_NE(run.smoothedPassEnd, PassEnd::kNotRun);
  EXPECT_EQ(run.rmsTarget, 1.0f);
  EXPECT_EQ(machine.text(3, 22, 35), " INTERPRETING SMOOTHED CURVE ..... ");
  // The smoothed pass fits the first pass's calculated curve, with its shift: no search.
  for (const std::string& line : ProgressLines()) EXPECT_EQ(line.rfind(" RMS% = ", 0), 0u) << line;
  EXPECT_EQ(run.digitizedCopy, observed);
  // The smoothed curve is the interpretation's own: the sounding keeps the digitized curve.
  EXPECT_EQ(sounding.digitizedResistivities, observed);
  EXPECT_NE(run.fittedCurve, observed);
  ExpectKeptModelIsConsistent();

  // A reinterpretation with other options starts again at the first pass's 2 %.
  ResetOptions(run);
  EXPECT_EQ(run.rmsTarget, 2.0f);
  EXPECT_FALSE(run.smoothedPass);
  EXPECT_EQ(run.iterationCount, 1);
}

TEST_F(InterpretationTest, IterationCapEndsTheInterpretation) {
  MakeSounding(kThreeLayers);
  Interpret();
  run.iterationCap = 2;
  run.rmsTarget = 0;  // only the cap can finish it
  run.options.shiftFactor = 0.8f;
  Work();
  ASSERT_EQ(run.firstPassEnd, PassEnd::kIterationCap);
  EXPECT_EQ(run.smoothedPassEnd, PassEnd::kNotRun);
  EXPECT_EQ(run.iterationCount, 3);  // the third accepted step: 3 > 2
  EXPECT_EQ(ProgressLines().size(), 3u);
}

TEST_F(InterpretationTest, FixedLastLayerResistivityIsTheBottomOfTheResult) {
  MakeSounding(kThreeLayers);
  Interpret();
  run.options.lastLayerRho = 1000;
  Work();
  EXPECT_EQ(model.layerResistivities[25], 1000.0f);
  ExpectKeptModelIsConsistent();
}

TEST_F(InterpretationTest, FortyFivePointCurveInterprets) {
  Curve curve{45, 0.4f, {}};
  for (int i = 1; i <= 45; ++i) curve.rho.push_back(i <= 10 ? 50.0f : i <= 30 ? 500.0f : 5.0f);
  MakeSounding(curve, 0.5f);
  Interpret();
  Work();
  EXPECT_EQ(run.tables.sampleCount, 73);
  ExpectKeptModelIsConsistent();
  EXPECT_LT(run.bestRms, 3.0f);
}

TEST_F(InterpretationTest, DivisionsByZeroFailAsSuch) {
  EXPECT_EQ(FailureOf(kThreeLayers, [&] { run.options.layersPerCycle = 0; }),
            EngineFailure::kDivisionByZero);
  EXPECT_EQ(FailureOf(kThreeLayers, [&] { run.digitizedCopy[7] = 0; }),
            EngineFailure::kDivisionByZero);
  EXPECT_EQ(FailureOf(kThreeLayers,
                      [&] {
                        sounding.pointCount = 0;
                        StartInterpretation(run, sounding, filter);
                      }),
            EngineFailure::kDivisionByZero);
}

TEST_F(InterpretationTest, ResultsBeyondTheRealRangeFailAsOutOfRange) {
  // 10^(1/0.001) is beyond the range: the depths would be infinite.
  EXPECT_EQ(FailureOf(kThreeLayers, [&] { run.options.layersPerCycle = 0.001f; }),
            EngineFailure::kOutOfRange);
  EXPECT_EQ(FailureOf(kThreeLayers, [&] { run.options.shiftFactor = 3e38f; }),
            EngineFailure::kOutOfRange);
  EXPECT_EQ(FailureOf(kThreeLayers, [] {}), std::nullopt);
}

TEST_F(InterpretationTest, AStepToAnImpossibleResistivityEndsThePass) {
  // A curve value near the top of the real range: its ratio correction gives an infinite layer.
  MakeSounding(kThreeLayers);
  Interpret();
  run.digitizedCopy[4] = 3e38f;
  Work();
  EXPECT_EQ(run.firstPassEnd, PassEnd::kImpossibleLayer);
  EXPECT_TRUE(run.smoothedPass);  // then on as after a rising RMS
  for (int i = 1; i <= 25; ++i) {
    EXPECT_GT(model.layerResistivities[i], 0.0f) << i;
    EXPECT_TRUE(std::isfinite(model.layerResistivities[i])) << i;
  }
}

}  // namespace
}  // namespace keltra
