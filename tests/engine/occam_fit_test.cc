/*
 * Tests the smooth many-layer fit on synthetic readings: the response of a known earth is
 * computed, optionally scattered, and handed to FitOccam, whose section is compared with that
 * earth. Readings that carry an error are judged by chi-squared, those with error 0 by percent
 * RMS. Seeds are fixed so that a run can be repeated.
 */
#include "keltra/occam_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "keltra/array_response.h"
#include "keltra/engine_error.h"

namespace keltra {
namespace {

// Noise is a fraction of the reading: a draw of 0.03 turns 100 into 103. It is separate from the
// error stored with each reading, so a test can scatter the data without declaring it.
std::vector<Reading> ReadingsOf(const Earth& earth, const std::vector<Electrodes>& electrodes,
                                double noise, double error, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> scatter(0, noise);
  const std::vector<double> rho = ApparentResistivities(earth, electrodes);
  std::vector<Reading> readings;
  for (std::size_t i = 0; i < rho.size(); ++i)
    readings.push_back({electrodes[i], rho[i] * (1 + (noise > 0 ? scatter(random) : 0)), error});
  return readings;
}

// The 23 half-spreads run from 1 to 300 in equal ratios. The four between 12 and 30 are taken with
// both second arguments, which makes 27 readings.
std::vector<Electrodes> Schlumberger2() {
  std::vector<Electrodes> e;
  for (int i = 0; i < 23; ++i) {
    const double ab2 = std::pow(300.0, i / 22.0);
    if (ab2 < 30) e.push_back(Schlumberger(ab2, 0.5));
    if (ab2 > 12) e.push_back(Schlumberger(ab2, 5));
  }
  return e;
}

std::vector<Electrodes> Wenner() {
  std::vector<Electrodes> e;
  for (int i = 0; i < 20; ++i) e.push_back(WennerAlpha(std::pow(300.0, i / 19.0)));
  return e;
}

// The fitted resistivity at a depth.
double At(const OccamResult& fit, double depth) {
  // Skipping every interface shallower than the depth leaves the index of the layer that holds it.
  // Below the last interface j equals depths.size(), which is still a valid index because there is
  // one more resistivity than there are interfaces.
  std::size_t j = 0;
  while (j < fit.depths.size() && fit.depths[j] < depth) ++j;
  return fit.earth.resistivities[j];
}

// The interfaces lie at 2.5 and 17.5, so the depths 0.8, 6 and 60 probed below fall one in each
// layer.
const Earth kEarth{{150, 25, 2000}, {2.5, 15}};

TEST(OccamFit, FitsJustToTheErrorsAndFollowsTheEarth) {
  for (const std::vector<Electrodes>& electrodes : {Schlumberger2(), Wenner()}) {
    const OccamResult fit = FitOccam(ReadingsOf(kEarth, electrodes, 0.02, 0.02, 3));
    ASSERT_TRUE(fit.targetReached);
    // The largest multiplier that reaches chi-squared per reading 1: just below it.
    EXPECT_LE(fit.chiSquaredPerReading, 1 + 1e-9);
    // A much lower value would mean that the fit follows the noise.
    EXPECT_GT(fit.chiSquaredPerReading, 0.9);
    EXPECT_EQ(fit.targetChiSquaredPerReading, 1);
    EXPECT_EQ(fit.earth.layers(), 30u);
    ASSERT_EQ(fit.depths.size(), 29u);
    // Log-spaced from a tenth of the smallest half-spread to twice the largest.
    EXPECT_NEAR(fit.depths[1] / fit.depths[0], fit.depths[28] / fit.depths[27], 1e-9);
    // A smooth section of the earth: sand, clay, bedrock, each within a factor of 2 where the
    // readings see it well.
    EXPECT_NEAR(std::log(At(fit, 0.8) / 150), 0, std::log(2.0));
    // A factor of 2 admits 12.5 to 50 here. The bedrock gets only a lower bound, since a smooth
    // section need not climb all the way to 2000.
    EXPECT_NEAR(std::log(At(fit, 6) / 25), 0, std::log(2.0));
    EXPECT_GT(At(fit, 60), 400);
  }
}

TEST(OccamFit, WithoutErrorsReachesTheStatedPercentAndNoFurther) {
  const std::vector<Reading> readings = ReadingsOf(kEarth, Schlumberger2(), 0, 0, 1);
  OccamOptions options;
  options.targetRmsPercent = 2;
  const OccamResult rough = FitOccam(readings, {30, 0.5});
  const OccamResult smooth = FitOccam(readings, options);
  EXPECT_TRUE(smooth.targetReached);
  // Without errors there is nothing to weigh the residuals by, so chi-squared is NaN and the
  // percent target decides.
  EXPECT_TRUE(std::isnan(smooth.chiSquaredPerReading));
  EXPECT_LE(smooth.rmsPercent, 2 + 1e-9);
  EXPECT_GT(smooth.rmsPercent, 1.5);
  EXPECT_TRUE(rough.targetReached);
  EXPECT_LE(rough.rmsPercent, 0.5 + 1e-9);
  // A closer fit costs roughness.
  EXPECT_GT(rough.roughness, smooth.roughness);
  ASSERT_EQ(smooth.residualsPercent.size(), readings.size());
}

// The readings carry 5 percent scatter but declare no error, so 0.5 percent is out of reach. The
// fit must still return its result, with a misfit near the scatter, and not throw.
TEST(OccamFit, ATargetBelowTheNoiseIsMissedAndSaid) {
  const OccamResult fit = FitOccam(ReadingsOf(kEarth, Schlumberger2(), 0.05, 0, 2), {30, 0.5});
  EXPECT_FALSE(fit.targetReached);
  EXPECT_GT(fit.rmsPercent, 2);
  EXPECT_LT(fit.rmsPercent, 6);
}

TEST(OccamFit, RefusesInWords) {
  const std::vector<Reading> readings = ReadingsOf(kEarth, Schlumberger2(), 0, 0, 1);
  struct Case {
    std::vector<Reading> readings;
    OccamOptions options;
    const char* words;
  } cases[] = {
      {readings, {5, 1}, "count of layers must be from 10 to 60, not 5"},
      {readings, {30, 0}, "target misfit must be above 0"},
      {std::vector<Reading>(readings.begin(), readings.begin() + 2), {}, "needs 3 readings"},
      {{}, {}, "there are no readings"},
  };
  for (const Case& c : cases) {
    try {
      FitOccam(c.readings, c.options);
      // Reached only if FitOccam returns, so a missing refusal fails the test.
      ADD_FAILURE() << "accepted: " << c.words;
    } catch (const EngineError& error) {
      EXPECT_NE(std::string(error.what()).find(c.words), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace keltra
