#include "keltra/exact_response.h"
#include "keltra/detail/saved_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "keltra/detail/wenner_filter.h"
#include "known_earths/known_earths.h"
#include "support/gauss_legendre.h"

namespace keltra {

namespace {

using known_earths::TwoLayerImageSeries;

TEST(ExactResponse, AgreesWithTheTwoLayerImageSeries) {
  double worst = 0;
  for (double rho2 : {0.001, 0.01, 0.1, 0.5, 2.0, 10.0, 100.0, 1000.0}) {
    for (double a : {0.01, 0.1, 0.5, 1.0, 3.0, 13.0, 100.0, 1000.0}) {
      const Earth earth{{1, rho2}, {1}};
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
      const double exact = ExactWennerResponse(Earth{{1, rho2s[j]}, {1}}, row.a);
      // The table gives six significant digits (fewer where they end in zeros).
      EXPECT_NEAR(exact, row.values[j], 6e-6 * row.values[j])
          << "a/h " << row.a << " rho2 " << rho2s[j];
    }
  }
}

TEST(ExactResponse, ScalesWithLengthAndResistivity) {
  const Earth earth{{50, 5, 400}, {2, 8}};
  const Earth scaled{{500, 50, 4000}, {20, 80}};
  for (double a : {0.7, 3.0, 20.0, 150.0})
    EXPECT_NEAR(ExactWennerResponse(scaled, 10 * a), 10 * ExactWennerResponse(earth, a),
                1e-10 * ExactWennerResponse(scaled, 10 * a));
}

TEST(ExactResponse, SplittingALayerChangesNothing) {
  // A three-layer earth whose lower two layers are alike is the two-layer earth.
  for (double a : {0.3, 2.0, 30.0}) {
    const double split = ExactWennerResponse(Earth{{20, 2, 2}, {3, 5}}, a);
    EXPECT_NEAR(split, TwoLayerImageSeries(20, 2, 3, a), 1e-9 * split);
    const double upper = ExactWennerResponse(Earth{{20, 20, 2}, {1, 2}}, a);
    EXPECT_NEAR(upper, TwoLayerImageSeries(20, 2, 3, a), 1e-9 * upper);
  }
  EXPECT_DOUBLE_EQ(ExactWennerResponse(Earth{{42}, {}}, 5.0), 42.0);
}

TEST(ExactResponse, SharedSamplesMatchSpacingsTakenOneByOne) {
  // A digitized curve's spacings (1/8 decade apart, off the exact grid by rounding) share their
  // kernel samples; one spacing alone, or one far off the grid, has samples of its own.
  Earth earth;
  for (int i = 0; i < 37; ++i) {
    earth.resistivities.push_back(100 * (1 + 0.8 * std::sin(0.4 * i)));
    if (i < 36)
      earth.thicknesses.push_back(0.3 * std::pow(keltra::kDigitizingStep, static_cast<float>(i)));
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
    keltra::PointArray thick{}, rho{}, observed{}, calculated{};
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
    const std::vector<double> exact = ExactWennerResponse(Earth{{1, rho2}, {1}}, spacings);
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

// An independent evaluation of rho_PP(r) = rho_1 + integral over x of F(x / r) J0(x), F = T -
// rho_1: Gauss-Legendre between consecutive zeros of J0 (the first span cut geometrically towards
// 0, where F changes on the scale of the deepest interface), the spans summed until F has died
// away.
class QuadratureResponse {
 public:
  QuadratureResponse() {
    const support::GaussLegendreRule rule = support::GaussLegendre(24);
    nodes_ = rule.nodes;
    weights_ = rule.weights;
  }

  double Wenner(const Earth& earth, double a) const {
    return 2 * PolePole(earth, a) - PolePole(earth, 2 * a);
  }

 private:
  double Span(const Earth& earth, double r, double lo, double hi) const {
    double sum = 0;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      const double x = 0.5 * (hi + lo) + 0.5 * (hi - lo) * nodes_[i];
      sum += weights_[i] * (ResistivityTransform(earth, x / r) - earth.resistivities[0]) *
             std::cyl_bessel_j(0.0, x);
    }
    return 0.5 * (hi - lo) * sum;
  }
  static double ZeroOfJ0(int k) {
    double x = std::numbers::pi * (k - 0.25);  // McMahon's first term, then Newton
    for (int it = 0; it < 20; ++it) x += std::cyl_bessel_j(0.0, x) / std::cyl_bessel_j(1.0, x);
    return x;
  }
  double PolePole(const Earth& earth, double r) const {
    const double first = ZeroOfJ0(1), nearZero = first * 1e-12;
    // Below nearZero, F and J0 are their values at 0 to far better than the test's tolerance.
    double sum = nearZero * (ResistivityTransform(earth, 0) - earth.resistivities[0]);
    for (double hi = first; hi > nearZero; hi /= 1.5)
      sum += Span(earth, r, std::max(nearZero, hi / 1.5), hi);
    const double top = earth.thicknesses.empty() ? 0 : earth.thicknesses[0];
    for (int k = 1;; ++k) {
      const double lo = ZeroOfJ0(k), hi = ZeroOfJ0(k + 1);
      sum += Span(earth, r, lo, hi);
      if (2 * top * lo / r > 45) break;  // F below 1e-19 of its size from here on
    }
    return earth.resistivities[0] + sum;
  }

  std::vector<double> nodes_, weights_;
};

TEST(ExactResponse, AgreesWithAnIndependentQuadratureForThreeAndFourLayers) {
  const QuadratureResponse quadrature;
  const Earth earths[] = {
      {{1, 100, 0.01}, {1, 1}},        // resistive layer over a very conductive basement
      {{50, 5, 400}, {2, 6}},          // a conductive layer between resistive ones
      {{10, 100, 1, 0.1}, {1, 2, 7}},  // four layers ending in 0.1 ohm-m
      {{200, 20, 2000, 5}, {1.5, 4.5, 30}},
  };
  for (const Earth& earth : earths) {
    for (double a : {0.05, 0.3, 1.0, 3.0, 13.0, 40.0, 300.0}) {
      const double expected = quadrature.Wenner(earth, a);
      EXPECT_NEAR(ExactWennerResponse(earth, a) / expected, 1.0, 1e-9)
          << "rho " << earth.resistivities[0] << "/" << earth.resistivities[1] << "/"
          << earth.resistivities[2] << " a " << a;
    }
  }
}

TEST(ExactResponse, FindsTheFilterOffOverAResistiveLayerOnAVeryConductiveBasement) {
  // The interpretation's filter over 1 / 100 / 0.01 ohm-m (layers 1 and 1 thick) is some 5.6 % low
  // at its worst.
  keltra::WennerFilter filter;
  keltra::InitWennerFilter(filter);
  keltra::SamplingTables tables;
  constexpr int kN = 45;
  const float first = 0.1f;
  keltra::SetUpAbscissae(filter, first, kN + keltra::kExtraSamples, tables);
  keltra::PointArray thick{}, rho{}, observed{}, calculated{};
  thick[1] = 1;
  thick[2] = 1;
  for (int i = 1; i <= kN; ++i) {
    rho[i] = i == 1 ? 1.0f : i == 2 ? 100.0f : 0.01f;
    observed[i] = 1;
  }
  keltra::ForwardModel(filter, tables, kN, thick, rho, 0, observed, calculated);
  std::vector<double> spacings;
  float a = first;
  for (int i = 1; i <= kN; ++i, a *= keltra::kDigitizingStep) spacings.push_back(a);
  const std::vector<double> exact = ExactWennerResponse(Earth{{1, 100, 0.01}, {1, 1}}, spacings);
  double worst = 0;
  for (int i = 1; i <= kN; ++i)
    worst = std::min(worst, calculated[i] / exact[static_cast<std::size_t>(i - 1)] - 1);
  EXPECT_NEAR(worst, -0.056, 0.004);
}

TEST(ExactResponse, EarthFromASavedModel) {
  keltra::LayeredModel model;
  model.layerCount = 3;
  model.layerDepths[1] = 2;
  model.layerDepths[2] = 10;
  model.layerDepths[3] = keltra::kBottomLayerDepth;
  model.layerResistivities[1] = 10;
  model.layerResistivities[2] = 100;
  model.layerResistivities[3] = 1000;
  const Earth earth = EarthFromModel(model);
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
}  // namespace keltra
