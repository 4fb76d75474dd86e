#include "survey/exact_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "keltra/wenn.h"

namespace survey {
namespace {

// The two-layer Wenner response by images: rho_1 [1 + 4 sum k^m (1/sqrt(1 + (2mh/a)^2) -
// 1/sqrt(4 + (2mh/a)^2))], summed until a term is below 1e-17 of the sum.
double TwoLayerImageSeries(double rho1, double rho2, double h, double a) {
  const double k = (rho2 - rho1) / (rho2 + rho1);
  double sum = 0, power = 1;
  for (long m = 1; m < 100000000; ++m) {
    power *= k;
    const double x = 2.0 * static_cast<double>(m) * h / a;
    const double term = power * (1 / std::sqrt(1 + x * x) - 1 / std::sqrt(4 + x * x));
    sum += term;
    if (std::abs(term) < 1e-17 * std::abs(sum) && m > 4) break;
  }
  return rho1 * (1 + 4 * sum);
}

TEST(ExactResponse, AgreesWithTheTwoLayerImageSeries) {
  double worst = 0;
  for (double rho2 : {0.001, 0.01, 0.1, 0.5, 2.0, 10.0, 100.0, 1000.0}) {
    for (double a : {0.01, 0.1, 0.5, 1.0, 3.0, 13.0, 100.0, 1000.0}) {
      const LayeredEarth earth{{1, rho2}, {1}};
      const double exact = ExactWennerResponse(earth, a);
      const double images = TwoLayerImageSeries(1, rho2, 1, a);
      worst = std::max(worst, std::abs(exact - images) / images);
      EXPECT_NEAR(exact / images, 1.0, 1e-9) << "rho2 " << rho2 << " a/h " << a;
    }
  }
  RecordProperty("worst_relative_error", std::to_string(worst));
}

TEST(ExactResponse, ReproducesTheReferenceTable) {
  struct Row {
    double a;
    double values[4];  // rho2 = 0.01, 0.1, 10, 100
  };
  const Row table[] = {{0.1, {0.999343, 0.999443, 1.0007, 1.00087}},
                       {1, {0.688701, 0.733904, 1.38033, 1.48899}},
                       {10, {0.0101909, 0.10187, 6.30267, 12.2544}},
                       {100, {0.0100018, 0.100017, 9.84081, 62.8078}}};
  const double rho2s[] = {0.01, 0.1, 10, 100};
  for (const Row& row : table) {
    for (int j = 0; j < 4; ++j) {
      const double exact = ExactWennerResponse(LayeredEarth{{1, rho2s[j]}, {1}}, row.a);
      // The table gives six significant digits (fewer where they end in zeros).
      EXPECT_NEAR(exact, row.values[j], 6e-6 * row.values[j]) << "a/h " << row.a << " rho2 " << rho2s[j];
    }
  }
}

TEST(ExactResponse, ScalesWithLengthAndResistivity) {
  const LayeredEarth earth{{50, 5, 400}, {2, 8}};
  const LayeredEarth scaled{{500, 50, 4000}, {20, 80}};
  for (double a : {0.7, 3.0, 20.0, 150.0})
    EXPECT_NEAR(ExactWennerResponse(scaled, 10 * a), 10 * ExactWennerResponse(earth, a),
                1e-10 * ExactWennerResponse(scaled, 10 * a));
}

TEST(ExactResponse, SplittingALayerChangesNothing) {
  // A three-layer earth whose lower two layers are alike is the two-layer earth.
  for (double a : {0.3, 2.0, 30.0}) {
    const double split = ExactWennerResponse(LayeredEarth{{20, 2, 2}, {3, 5}}, a);
    EXPECT_NEAR(split, TwoLayerImageSeries(20, 2, 3, a), 1e-9 * split);
    const double upper = ExactWennerResponse(LayeredEarth{{20, 20, 2}, {1, 2}}, a);
    EXPECT_NEAR(upper, TwoLayerImageSeries(20, 2, 3, a), 1e-9 * upper);
  }
  EXPECT_DOUBLE_EQ(ExactWennerResponse(LayeredEarth{{42}, {}}, 5.0), 42.0);
}

TEST(ExactResponse, SharedSamplesMatchSpacingsTakenOneByOne) {
  // A digitized curve's spacings (1/8 decade apart, off the exact grid by rounding) share their
  // kernel samples; one spacing alone, or one far off the grid, has samples of its own.
  LayeredEarth earth;
  for (int i = 0; i < 37; ++i) {
    earth.resistivities.push_back(100 * (1 + 0.8 * std::sin(0.4 * i)));
    if (i < 36) earth.thicknesses.push_back(0.3 * std::pow(keltra::kDigitizingStep, static_cast<float>(i)));
  }
  std::vector<double> spacings;
  float a = 1.5f;
  for (int i = 0; i < 37; ++i, a *= keltra::kDigitizingStep) spacings.push_back(a);
  spacings[20] *= 1.01;  // off the grid
  const std::vector<double> together = ExactWennerResponse(earth, spacings);
  for (std::size_t i : {0u, 7u, 20u, 36u})
    EXPECT_NEAR(together[i], ExactWennerResponse(earth, spacings[i]), 1e-11 * together[i]) << i;
}

TEST(ExactResponse, TheFilterIsOffOverAVeryConductiveBasement) {
  // The interpretation's 14-coefficient filter against the exact response of two layers, 1:1000:
  // about -10 % at its worst (near a/h = 13), while over a resistive basement it is within 0.1 %.
  keltra::WennerFilter filter;
  keltra::InitWennerFilter(filter);
  auto worstFilterError = [&](float rho2) {
    keltra::SamplingTables tables;
    constexpr int kN = 37;
    const float first = 0.1f;
    keltra::SetUpAbscissae(filter, first, kN + keltra::kExtraSamples, tables);
    kelsub::PointArray thick{}, rho{}, observed{}, calculated{};
    thick[1] = 1;
    for (int i = 1; i <= kN; ++i) {
      rho[i] = i == 1 ? 1.0f : rho2;
      observed[i] = 1;
    }
    keltra::ForwardModel(filter, tables, kN, thick, rho, 0, observed, calculated);
    std::vector<double> spacings;
    float a = first;
    for (int i = 1; i <= kN; ++i, a *= keltra::kDigitizingStep) spacings.push_back(a);
    // The filter's layers: layer 1 of thickness 1, the rest all rho2.
    const std::vector<double> exact = ExactWennerResponse(LayeredEarth{{1, rho2}, {1}}, spacings);
    double worst = 0;
    for (int i = 1; i <= kN; ++i) {
      const double error = calculated[i] / exact[static_cast<std::size_t>(i - 1)] - 1;
      if (std::abs(error) > std::abs(worst)) worst = error;
    }
    return worst;
  };
  EXPECT_NEAR(worstFilterError(0.001f), -0.10, 0.02);
  EXPECT_LT(std::abs(worstFilterError(1000.0f)), 0.0015);
}

TEST(ExactResponse, EarthFromASavedModel) {
  kelsub::LayeredModel model;
  model.layerCount = 3;
  model.layerDepths[1] = 2;
  model.layerDepths[2] = 10;
  model.layerDepths[3] = kelsub::kBottomLayerDepth;
  model.layerResistivities[1] = 10;
  model.layerResistivities[2] = 100;
  model.layerResistivities[3] = 1000;
  const LayeredEarth earth = EarthFromModel(model);
  EXPECT_EQ(earth.resistivities, (std::vector<double>{10, 100, 1000}));
  EXPECT_EQ(earth.thicknesses, (std::vector<double>{2, 8}));
  EXPECT_DOUBLE_EQ(ResistivityTransform(earth, 1e6), 10.0);
  EXPECT_NEAR(ResistivityTransform(earth, 1e-9), 1000.0, 1e-3);
}

TEST(ExactResponse, RmsPercent) {
  const std::vector<double> observed{100, 200, 50};
  const std::vector<double> calculated{110, 180, 50};
  EXPECT_NEAR(RmsPercentExact(observed, calculated), 100 * std::sqrt((0.01 + 0.01) / 3), 1e-12);
}

}  // namespace
}  // namespace survey
