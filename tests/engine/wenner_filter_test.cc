/*
 * Checks the Wenner filter against curves known beforehand: a uniform earth, and a two-layer earth
 * summed as an image series. The fixture loads the coefficients before each test. SetUpAbscissae
 * then has to fill the sampling tables for the wanted number of points before ForwardModel turns
 * the layers into a calculated curve and returns its misfit to the observed one. The last test
 * covers a fixed bottom layer and inputs that end in a division by zero.
 */
#include "keltra/detail/wenner_filter.h"

#include <gtest/gtest.h>

#include <optional>

#include <cmath>

#include "keltra/engine_error.h"

namespace keltra {
namespace {

class WennTest : public ::testing::Test {
 protected:
  void SetUp() override { InitWennerFilter(filter); }

  // A uniform earth of resistivity `rho` in n layers, with the thicknesses of 8 layers a decade.
  float UniformEarth(int n, float rho) {
    SetUpAbscissae(filter, 2.0f, n + kExtraSamples, tables);
    for (int i = 1; i <= n; ++i) {
      layerRho[i] = rho;
      // With the true resistivity as the observed curve, the returned misfit is the filter's own
      // error.
      observed[i] = rho;
      thicknesses[i] = 1.5f * std::pow(kDigitizingStep, static_cast<float>(i));
    }
    return ForwardModel(filter, tables, n, thicknesses, layerRho, 0, observed, calculated);
  }

  WennerFilter filter;
  SamplingTables tables;
  PointArray thicknesses{}, layerRho{}, observed{}, calculated{};
};

TEST_F(WennTest, CoefficientsSumToPoint9998) {
  EXPECT_EQ(filter.coefficientCount, 14);
  EXPECT_EQ(filter.coefficients[9], 0.1380f);
  float sum = 0;
  // Over a uniform earth the output is the resistivity times this sum: 100 gives 99.98, a misfit
  // of 0.02 percent.
  for (int k = 1; k <= filter.coefficientCount; ++k) sum += filter.coefficients[k];
  EXPECT_NEAR(sum, 0.9998f, 1e-6f);
}

TEST_F(WennTest, UniformEarthGivesPoint9998RhoAndTwoHundredthsPercent) {
  for (int n : {1, 10, 37, 45}) {
    const float rms = UniformEarth(n, 100.0f);
    EXPECT_NEAR(rms, 0.02f, 1e-4f) << n;
    for (int m = 1; m <= n; ++m) EXPECT_NEAR(calculated[m], 99.98f, 1e-4f) << n << " " << m;
  }
}

TEST_F(WennTest, AbscissaeRunAnEighthDecadeApartAroundTheShiftedSpacings) {
  SetUpAbscissae(filter, 3.0f, 37 + kExtraSamples, tables);
  EXPECT_EQ(tables.sampleCount, 65);
  // Sample 17 is where coefficient 9 of output 1 looks: 1.6258 times the smallest spacing.
  EXPECT_NEAR(tables.abscissae[17], 3.0f * 1.6258f, 1e-5f);
  // Sample 1 lies 16 steps, two decades, below sample 17: 4.8774 / 100 = 0.048774.
  EXPECT_NE(tables.abscissae[1], 3.0f * 1.6258f / 100.0f);  // r^16 is not exactly 100
  EXPECT_NEAR(tables.abscissae[1], 3.0f * 1.6258f / 100.0f, 1e-5f);
  // The comparison is exact, so the table has to follow the running product, rounding included. A
  // separate power for each sample could differ in the last bits.
  for (int b = 2; b <= 65; ++b)
    EXPECT_EQ(tables.abscissae[b], tables.abscissae[b - 1] * kDigitizingStep);
  SetUpAbscissae(filter, 3.0f, 45 + kExtraSamples, tables);
  EXPECT_EQ(tables.sampleCount, 73);  // a 45-point curve fits
}

// A Wenner array over two layers: rho_a = rho1 (1 + 4 sum k^n (1/sqrt(1 + (2nh/a)^2) -
// 1/sqrt(4 + (2nh/a)^2))). The filter agrees within half a percent.
TEST_F(WennTest, TwoLayerEarthMatchesTheImageSeries) {
  const int n = 37;
  SetUpAbscissae(filter, 1.0f, n + kExtraSamples, tables);
  const double rho1 = 10, rho2 = 100, h = 5;
  for (int i = 1; i <= n; ++i) {
    // Layers 2 to 37 share one resistivity, so the boundaries between them have no contrast and
    // the stack acts as two layers.
    layerRho[i] = i == 1 ? 10.0f : 100.0f;
    thicknesses[i] = i == 1 ? 5.0f : 1.0f;
    // The misfit is ignored here; the ones merely keep its division from failing.
    observed[i] = 1.0f;
  }
  ForwardModel(filter, tables, n, thicknesses, layerRho, 0, observed, calculated);
  // k is 90 / 110 = 0.818. At very wide spacings the sum tends to 2.25, which gives 10 (1 + 9) =
  // 100, the resistivity of the lower layer.
  const double k = (rho2 - rho1) / (rho2 + rho1);
  for (int m = 1; m <= n; ++m) {
    const double a = std::pow(10.0, (m - 1) / 8.0);
    double sum = 0, kn = 1;
    for (int j = 1; j < 2000; ++j) {
      kn *= k;
      const double z = 2 * j * h / a;
      sum += kn * (1 / std::sqrt(1 + z * z) - 1 / std::sqrt(4 + z * z));
    }
    const double expected = rho1 * (1 + 4 * sum);
    EXPECT_NEAR(calculated[m], expected, 0.005 * expected) << "spacing " << a;
  }
}

TEST_F(WennTest, FixedLastLayerAndDivisionsByZero) {
  UniformEarth(5, 100.0f);
  // A value other than 0 replaces the last layer's resistivity and is written back into layerRho;
  // the 0 passed elsewhere leaves the layers as given.
  ForwardModel(filter, tables, 5, thicknesses, layerRho, 250.0f, observed, calculated);
  EXPECT_EQ(layerRho[5], 250.0f);
  EXPECT_GT(calculated[5], calculated[1]);

  auto failure = [&](auto&& operation) -> std::optional<EngineFailure> {
    try {
      operation();
    } catch (const EngineError& e) {
      return e.failure();
    }
    return std::nullopt;
  };
  // One observed reading of zero is enough to fail the whole call, as is a curve of no points
  // below.
  observed[3] = 0;
  EXPECT_EQ(failure([&] {
              ForwardModel(filter, tables, 5, thicknesses, layerRho, 0, observed, calculated);
            }),
            EngineFailure::kDivisionByZero);
  EXPECT_EQ(failure([&] {
              ForwardModel(filter, tables, 0, thicknesses, layerRho, 0, observed, calculated);
            }),
            EngineFailure::kDivisionByZero);
}

}  // namespace
}  // namespace keltra
