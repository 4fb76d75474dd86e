#include "keltra/detail/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kelsub/console_routines.h"
#include "keltra/engine_error.h"
#include "platform/error.h"
#include "platform/scripted/scripted_machine.h"

namespace kelsub {

using keltra::FitCubicSpline;
using keltra::PointArray;
using keltra::RoundPlaces;
using keltra::SampleSpline;
namespace {

float Lg(float v) { return std::log(v) / 2.3025849f; }

TEST(RoundPlaces, HalvesRoundUpAtTheGivenPlace) {
  struct Case {
    float value;
    int places;
    float result;
  };
  const Case cases[] = {
      {2.5f, 0, 3},       {-2.5f, 0, -2},      {1.23456789f, 3, 1.235f},
      {8.9999996f, 5, 9}, {15.999995f, 5, 16}, {9.4f, 5, 9.4f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(RoundPlaces(c.value, c.places), c.result) << c.value;
}

// Digitizes field points as the digitizing screen does: spline in log-log, read off at 1/8 decade.
class DigitizeTest : public ::testing::Test {
 protected:
  void Digitize(const std::vector<float>& spacings, const std::vector<float>& rho) {
    n = static_cast<int>(spacings.size());
    for (int i = 1; i <= n; ++i) x[i] = Lg(spacings[i - 1]), y[i] = Lg(rho[i - 1]);
    FitCubicSpline(report, n, 0, x, y, m, c2, c3, 0, c, d, e);
    SampleSpline(report, n, x, y, m, c2, c3, 0.125f, xd, yd, count);
    for (int i = 1; i <= count; ++i) a[i] = std::pow(10.0f, xd[i]), r[i] = std::pow(10.0f, yd[i]);
  }

  platform::ScriptedMachine machine;
  ConsoleSplineReport report{machine.console()};
  int n = 0;
  PointArray x{}, y{}, m{}, c2{}, c3{}, d{}, e{}, xd{}, yd{}, a{}, r{};
  std::array<float, 3> c{};
  std::int16_t count = 0;
};

TEST_F(DigitizeTest, StraightLineGivesTenPointsFromAbout1Point2To16) {
  Digitize({1, 2, 4, 8, 16}, {10, 20, 40, 80, 160});
  ASSERT_EQ(count, 10);
  EXPECT_NEAR(a[1], 16.0 * std::pow(10.0, -9.0 / 8.0), 1e-5);
  EXPECT_EQ(a[10], std::pow(10.0f, Lg(16)));
  for (int i = 1; i <= count; ++i) EXPECT_NEAR(r[i], 10 * a[i], 1e-5 * r[i]) << i;
  for (int i = 1; i <= n - 1; ++i) {  // the natural spline through a line is the line
    EXPECT_NEAR(m[i], 1.0f, 1e-5f);
    EXPECT_NEAR(c2[i], 0.0f, 1e-4f);
    EXPECT_NEAR(c3[i], 0.0f, 1e-4f);
  }
}

TEST_F(DigitizeTest, SpanOfFourteenStepsAndAPartGivesFifteenSamples) {
  Digitize({1.5f, 3, 7, 15, 40, 100}, {20, 25, 40, 60, 50, 30});
  ASSERT_EQ(count, 15);
  EXPECT_EQ(xd[15], x[6]);
  EXPECT_EQ(yd[15], y[6]);
  EXPECT_NEAR(a[15], 100.0f, 1e-4f);
  EXPECT_NEAR(r[15], 30.0f, 1e-4f);
  EXPECT_NEAR(a[1], 100.0 * std::pow(10.0, -14.0 / 8.0), 1e-5);
  EXPECT_GT(a[1], 1.5f);
}

TEST_F(DigitizeTest, WholeStepsGiveTheFirstPointAsTheLowestSample) {
  Digitize({1, 3, 10, 30, 100}, {50, 80, 120, 90, 40});
  ASSERT_EQ(count, 17);
  EXPECT_NEAR(a[1], 1.0f, 1e-5f);
  EXPECT_NEAR(r[1], 50.0f, 1e-4f);
  EXPECT_NEAR(r[9], 120.0f, 1e-3f);  // a sample on an inner point takes its value
}

TEST_F(DigitizeTest, EveryDigitizedSpacingIsAnEighthDecadeAboveTheOneBefore) {
  Digitize({0.7f, 2, 9, 35, 120, 480}, {5, 9, 30, 80, 150, 200});
  ASSERT_GT(count, 20);
  for (int i = 2; i <= count; ++i) EXPECT_NEAR(a[i] / a[i - 1], 1.333521f, 2e-6f) << i;
}

TEST_F(DigitizeTest, ThreePointsAreSplinedTwoAreRefused) {
  Digitize({1, 10, 100}, {10, 100, 10});
  EXPECT_EQ(count, 17);
  EXPECT_EQ(machine.row(1).find("ERROR"), std::string::npos);
  m[1] = 42;
  n = 2;
  FitCubicSpline(report, 2, 0, x, y, m, c2, c3, 0, c, d, e);
  EXPECT_EQ(machine.row(1).substr(0, 16), "ERROR IN SPLIN1 ");
  EXPECT_EQ(machine.console().row(), 2);  // the line is ended
  EXPECT_EQ(m[1], 42.0f);                 // nothing touched
  FitCubicSpline(report, 5, -1, x, y, m, c2, c3, 0, c, d, e);
  FitCubicSpline(report, 5, 0, x, y, m, c2, c3, 1, c, d, e);
  EXPECT_EQ(machine.row(3).substr(0, 15), "ERROR IN SPLIN1");
  EXPECT_EQ(m[1], 42.0f);
}

TEST_F(DigitizeTest, PositiveHTakesEveryIntervalAsH) {
  for (int i = 1; i <= 5; ++i)
    x[i] = 0.5f * static_cast<float>(i), y[i] = static_cast<float>(i * i % 3);
  FitCubicSpline(report, 5, 0, x, y, m, c2, c3, 0, c, d, e);
  const PointArray slopes = m, quadratic = c2;
  PointArray ignored{};  // the abscissae are not read when h is given
  FitCubicSpline(report, 5, 0.5f, ignored, y, m, c2, c3, 0, c, d, e);
  EXPECT_EQ(m, slopes);
  EXPECT_EQ(c2, quadratic);
}

TEST_F(DigitizeTest, DecreasingEndsAndTooManySamplesAreRefusedBySampleSpline) {
  x[1] = 2, x[2] = 1;
  xd[1] = 7;
  SampleSpline(report, 2, x, y, m, c2, c3, 0.125f, xd, yd, count);
  EXPECT_LE(count, 0);
  EXPECT_EQ(xd[1], 7.0f);
  EXPECT_EQ(machine.row(1).substr(0, 15), "ERROR IN CUBIC1");
  // Six decades would need 49 samples; the arrays hold 45.
  Digitize({1, 100, 10000, 1000000}, {10, 20, 30, 40});
  EXPECT_EQ(count, 0);
  EXPECT_EQ(machine.row(2).substr(0, 15), "ERROR IN CUBIC1");
}

TEST_F(DigitizeTest, LowestSampleAHairBelowTheFirstPointStaysInTheFirstInterval) {
  // The span is 2 steps less 1E-07, so it counts as 2 whole steps; the lowest sample then lies
  // just below point 1, and to 5 decimals below it too. Searching on down would leave the
  // intervals (element 0, or past the array's start) and give a resistivity of 10^0.
  x[1] = 0.501915097f, x[2] = 0.6f, x[3] = 0.751914978f;
  y[1] = 1.5f, y[2] = 1.7f, y[3] = 1.6f;
  FitCubicSpline(report, 3, 0, x, y, m, c2, c3, 0, c, d, e);
  SampleSpline(report, 3, x, y, m, c2, c3, 0.125f, xd, yd, count);
  ASSERT_EQ(count, 3);
  ASSERT_LT(RoundPlaces(xd[1], 5), RoundPlaces(x[1], 5));
  EXPECT_NEAR(yd[1], y[1], 1e-5f);
}

TEST_F(DigitizeTest, RepeatedSpacingIsDivisionByZero) {
  try {
    Digitize({1, 2, 2, 4}, {10, 20, 30, 40});
    FAIL() << "a zero interval must raise";
  } catch (const keltra::EngineError& error) {
    EXPECT_EQ(error.failure(), keltra::EngineFailure::kDivisionByZero);
  }
}

}  // namespace
}  // namespace kelsub
