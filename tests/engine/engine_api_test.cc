/*
 * Checks Digitize and Interpret, which take curves as plain vectors, against the one-based
 * Sounding record and its functions, then their progress reports, errors and refusals. A measured
 * curve goes through Digitize first, because Interpret accepts just spacings 1/8 decade apart.
 * Invalid curves end in an EngineError, while a curve that the spline or the sampling refuses
 * comes back with a flag set in Digitized.
 */
#include "keltra/detail/sounding_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "keltra/engine_error.h"

namespace keltra {
namespace {

// A field curve over two layers (100 ohm-m over 20 ohm-m, the interface at about 6 m), at
// irregular spacings as measured, in feet.
Curve FieldCurve() {
  Curve field;
  field.unit = LengthUnit::kFeet;
  for (float a : {1.0f, 1.5f, 2.0f, 3.0f, 4.5f, 6.0f, 8.0f, 12.0f, 18.0f, 25.0f, 40.0f, 60.0f}) {
    field.spacings.push_back(a);
    // Falls smoothly from near 100 towards 20: about 97.8 at a = 1, exactly halfway at 60 for a =
    // 6, and about 20.8 at a = 60.
    field.resistivities.push_back(20.0f + 80.0f / (1.0f + (a / 6.0f) * (a / 6.0f)));
  }
  return field;
}

TEST(EngineApi, GivesWhatTheScreensRecordGivesToTheBitCountedFromZero) {
  const Curve field = FieldCurve();
  keltra::Sounding s;
  s.kind = keltra::SoundingKind::kField;
  s.pointCount = static_cast<std::int16_t>(field.spacings.size());
  for (int i = 1; i <= s.pointCount; ++i) {
    s.spacings[i] = field.spacings[static_cast<std::size_t>(i - 1)];
    s.resistivities[i] = field.resistivities[static_cast<std::size_t>(i - 1)];
  }
  // The digitized samples must be in the record before InterpretSounding runs on it.
  StoreDigitizedCurve(DigitizeCurve(s), s);
  const InterpretationResult expected = InterpretSounding(s);

  const Digitized digitized = Digitize(field);
  ASSERT_FALSE(digitized.splineRefused || digitized.samplingRefused);
  // From here on s.pointCount is read as the number of digitized samples, and this assert keeps
  // the loop below within the new curve.
  ASSERT_EQ(digitized.curve.spacings.size(), static_cast<std::size_t>(s.pointCount));
  EXPECT_EQ(digitized.curve.unit, LengthUnit::kFeet);
  for (int i = 1; i <= s.pointCount; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    // Equality without a tolerance: both ways must do the same single-precision arithmetic in the
    // same order, and a change of rounding in one of them fails here.
    EXPECT_EQ(digitized.curve.spacings[at], s.digitizedSpacings[i]) << i;
    EXPECT_EQ(digitized.curve.resistivities[at], s.digitizedResistivities[i]) << i;
  }
  EXPECT_EQ(digitized.curve.spacings.back(), 60.0f) << "the last sample is the last point";

  const Result result = Interpret(digitized.curve);
  const int n = expected.model.layerCount;
  ASSERT_EQ(result.earth.layers(), static_cast<std::size_t>(n));
  EXPECT_EQ(result.unit, LengthUnit::kFeet);
  // The earth's depths are the record's single-precision ones, read back to the bit.
  const std::vector<double> depths = result.earth.depths();
  for (int i = 1; i <= n; ++i) {
    const auto at = static_cast<std::size_t>(i - 1);
    // The bottom layer has no lower interface, so its depth is left out of the comparison.
    if (i < n) {
      EXPECT_EQ(static_cast<float>(depths[at]), expected.model.layerDepths[i]) << i;
    }
    EXPECT_EQ(result.earth.resistivities[at], expected.model.layerResistivities[i]) << i;
    EXPECT_EQ(result.calculated[at], expected.calculatedCurve[i]) << i;
  }
  EXPECT_EQ(result.fieldCurveRms, expected.fieldCurveRms);
  EXPECT_EQ(result.rms, expected.rms);
  EXPECT_EQ(result.firstPassEnd, expected.firstPassEnd);
  EXPECT_EQ(result.smoothedPassEnd, expected.smoothedPassEnd);
  EXPECT_EQ(result.iterationCount, expected.iterationCount);
  // The model is near the earth the curve came from: resistive above, conductive below.
  EXPECT_GT(result.earth.resistivities.front(), 60.0);
  EXPECT_LT(result.earth.resistivities.back(), 35.0);
}

TEST(EngineApi, ProgressTellsEachPassInNumbersAndEndsWithTheFieldCurveMisfit) {
  // Scatter keeps the first pass above its target, so that both passes run.
  Curve curve = Digitize(FieldCurve()).curve;
  // Samples with an even index go up 6 % and those with an odd index down 6 %, a zigzag that a
  // smooth layered response cannot follow.
  for (std::size_t i = 0; i < curve.resistivities.size(); ++i)
    curve.resistivities[i] *= i % 2 ? 0.94f : 1.06f;
  std::vector<Progress> told;
  const Result result = Interpret(curve, {}, [&](const Progress& p) { told.push_back(p); });
  // Without a second pass, ends below would lack the entry for smoothedPassEnd.
  ASSERT_NE(result.smoothedPassEnd, PassEnd::kNotRun);
  ASSERT_GE(told.size(), 5u);

  EXPECT_EQ(told.front().event, Progress::Event::kPassStarted);
  EXPECT_EQ(told.front().pass, 1);
  EXPECT_EQ(told.back().event, Progress::Event::kFinished);
  EXPECT_EQ(told.back().rms, result.fieldCurveRms);
  std::vector<PassEnd> ends;
  // Stepped in single precision with the factor 0.9f, because the shifts told are compared for
  // equality.
  float shift = 0.7f;
  int lastIteration = 0, pass = 0;
  for (const Progress& p : told) {
    switch (p.event) {
      case Progress::Event::kPassStarted: EXPECT_EQ(p.pass, ++pass); break;
      case Progress::Event::kShiftTrial:
        // The search tries 0.7, 0.63, ... and tells each trial that improves on the last.
        EXPECT_EQ(p.pass, 1);
        EXPECT_EQ(p.shift, shift);
        EXPECT_GT(p.rms, 0.0f);
        // Moves on just when a trial is told, so the told shifts must follow each other without a
        // gap: 0.7, 0.63, 0.567.
        shift *= 0.9f;
        break;
      case Progress::Event::kIteration:
        // lastIteration is not reset when a pass starts, so the iteration number must carry on
        // through the second pass and not begin again.
        EXPECT_GE(p.iteration, lastIteration);
        lastIteration = p.iteration;
        EXPECT_GE(p.rms, 0.0f);
        break;
      case Progress::Event::kPassEnded:
        // A pass must end under the number it started with, before the next one starts.
        EXPECT_EQ(p.pass, pass);
        ends.push_back(p.end);
        break;
      case Progress::Event::kFinished: break;
    }
  }
  EXPECT_EQ(ends, (std::vector<PassEnd>{result.firstPassEnd, result.smoothedPassEnd}));
  EXPECT_LE(lastIteration, result.iterationCount);
}

TEST(EngineApi, CurvesNoEarthCouldGiveFailWithWordsAndTheirKind) {
  const Curve good = FieldCurve();
  struct Case {
    const char* words;  // what the message must hold: the argument, the point and the value
    Curve curve;
    bool digitize;  // else interpret as it stands
    EngineFailure failure;
  };
  auto with = [&](auto&& change) {
    Curve c = good;
    change(c);
    return c;
  };
  // Interpret already refuses good at spacings[1], so faults further along need a digitized curve
  // to start from.
  const Curve digitized = Digitize(good).curve;
  auto digitizedWith = [&](auto&& change) {
    Curve c = digitized;
    change(c);
    return c;
  };
  // Equal neighbours are not out of order: 1.5 after 1.5 ends as a division by zero, while 1.2
  // after 2 is refused as smaller. The 46-point curve also has wrong spacings, so its message
  // shows that the count is judged first. Positions in the messages count from zero.
  const Case cases[] = {
      {"resistivities has 11 values but spacings has 12",
       with([](Curve& c) { c.resistivities.pop_back(); }), true, EngineFailure::kInvalidInput},
      {"at most 45 points, not 46",
       with([](Curve& c) { c.spacings.resize(46, 99), c.resistivities.resize(46, 1); }), false,
       EngineFailure::kInvalidInput},
      {"has no points", Curve{}, false, EngineFailure::kInvalidInput},
      {"spacings[3] = 1.2: is smaller than the spacing before it",
       with([](Curve& c) { c.spacings[3] = 1.2f; }), true, EngineFailure::kInvalidInput},
      {"spacings[0] = 0: must be a positive number", with([](Curve& c) { c.spacings[0] = 0; }),
       true, EngineFailure::kNotPositive},
      {"resistivities[4] = -5: must be a positive number",
       with([](Curve& c) { c.resistivities[4] = -5; }), true, EngineFailure::kNotPositive},
      {"division by zero", with([](Curve& c) { c.spacings[2] = c.spacings[1]; }), true,
       EngineFailure::kDivisionByZero},
      {"resistivities[2] = 0: must be a positive number",
       digitizedWith([](Curve& c) { c.resistivities[2] = 0; }), false, EngineFailure::kNotPositive},
      {"spacings[1] = 1.5: is not 1/8 decade above the spacing before it: digitize the curve first",
       good, false, EngineFailure::kInvalidInput},
      {"spacings[5] = ", digitizedWith([](Curve& c) { c.spacings[5] *= 1.01f; }), false,
       EngineFailure::kInvalidInput},
  };
  for (const Case& c : cases) {
    try {
      if (c.digitize)
        Digitize(c.curve);
      else
        Interpret(c.curve);
      // Reached when nothing was thrown; an exception of another type is not caught below and
      // fails the whole test.
      ADD_FAILURE() << c.words << " was taken";
    } catch (const EngineError& e) {
      EXPECT_EQ(e.failure(), c.failure) << c.words;
      // A substring is enough, so a message may say more, such as the exact value after
      // "spacings[5] = ".
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

TEST(EngineApi, TooFewPointsOrAReversedCurveAreRefusedByTheSpline) {
  // Two points set a flag and do not throw, and there is still a sampled curve: one decade in 8
  // steps gives 8 + 1 = 9 samples.
  const Curve two{.spacings = {1, 10}, .resistivities = {50, 60}, .unit = LengthUnit::kMetres};
  const Digitized steps = Digitize(two);
  EXPECT_TRUE(steps.splineRefused);
  EXPECT_FALSE(steps.samplingRefused);
  ASSERT_EQ(steps.curve.spacings.size(), 9u);  // 1 to 10 at 1/8 decade
  EXPECT_EQ(steps.curve.resistivities.back(), 60.0f);

  // Spacings that fall all the way set samplingRefused and leave the curve empty, whereas the
  // single fall in the table above throws. Callers have to handle both outcomes.
  const Curve reversed{
      .spacings = {10, 5, 1}, .resistivities = {50, 60, 70}, .unit = LengthUnit::kMetres};
  const Digitized none = Digitize(reversed);
  EXPECT_TRUE(none.samplingRefused);
  EXPECT_TRUE(none.curve.spacings.empty());
}

}  // namespace
}  // namespace keltra
