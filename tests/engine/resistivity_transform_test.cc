#include "keltra/detail/resistivity_transform.h"

#include <gtest/gtest.h>

#include <optional>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "keltra/engine_error.h"

namespace keltra {

namespace {

std::optional<keltra::EngineFailure> FailureOf(auto&& operation) {
  try {
    operation();
  } catch (const keltra::EngineError& e) {
    return e.failure();
  }
  return std::nullopt;
}

TEST(Convolve, WeightsARunOfInputsPerOutput) {
  const std::array<float, 6> input{0, 1, 2, 3, 4, 5};
  const std::array<float, 3> coefficients{0, 1, 2};
  std::array<float, 5> output{};
  Convolve(input, output, 4, coefficients, 2);
  EXPECT_EQ(output, (std::array<float, 5>{0, 5, 8, 11, 14}));
  EXPECT_THROW(Convolve(input, output, 5, coefficients, 2), std::out_of_range);
}

TEST(ResistivityTransform, TwoLayersFollowTheClosedForm) {
  const std::array<float, 4> x{0, 1, 10, 100};
  const std::array<float, 3> h{0, 5, 0};
  const std::array<float, 3> rho{0, 10, 100};
  std::array<float, 4> t{};
  ResistivityTransform(2, x, h, rho, t, 3);
  // T = rho1 (1 - k exp(-2h/x)) / (1 + k exp(-2h/x)), k = (rho1 - rho2) / (rho1 + rho2).
  const double k = (10.0 - 100.0) / 110.0;
  for (int b = 2; b <= 3; ++b) {
    const double q = k * std::exp(-2.0 * 5.0 / x[b]);
    EXPECT_NEAR(t[b], 10.0 * (1 - q) / (1 + q), 1e-4 * t[b]) << b;
  }
  // At x = 1, 2h/x = 10 is not above 10: the second layer still counts, though faintly.
  EXPECT_GT(t[1], 10.0f);
}

TEST(ResistivityTransform, DeepLayerHidesWhatLiesBelow) {
  const std::array<float, 3> x{0, 1, 1000};
  const std::array<float, 4> h{0, 1, 6, 0};  // 2 x 6 / 1 = 12: layer 3 unseen at x = 1
  const std::array<float, 4> rho{0, 20, 50, 1e6f};
  std::array<float, 3> t{};
  ResistivityTransform(3, x, h, rho, t, 2);
  std::array<float, 3> twoLayers{};
  const std::array<float, 3> rho2{0, 20, 50};
  ResistivityTransform(2, x, h, rho2, twoLayers, 2);
  EXPECT_EQ(t[1], twoLayers[1]);
  EXPECT_NE(t[2], twoLayers[2]);  // at a large abscissa the bottom is seen
  ResistivityTransform(1, x, h, rho, t, 2);
  EXPECT_EQ(t[1], 20.0f);
  EXPECT_EQ(t[2], 20.0f);
}

// The recurrence one abscissa at a time, as written down: the transform must give exactly this,
// to the bit, however it arranges the work.
float OneAbscissa(int n, float x, const std::vector<float>& h, const std::vector<float>& rho) {
  float w = 1.0f;
  const float u = -2.0f / x;
  for (int c = n; c >= 2; --c) {
    const float t = w * rho[static_cast<std::size_t>(c)];
    const float e = h[static_cast<std::size_t>(c - 1)] * u;
    if (e < -10.0f) {
      w = 1.0f;
    } else {
      const float f = (rho[static_cast<std::size_t>(c - 1)] - t) * std::exp(e) /
                      (rho[static_cast<std::size_t>(c - 1)] + t);
      w = (1.0f - f) / (1.0f + f);
    }
  }
  return rho[1] * w;
}

TEST(ResistivityTransform, EqualsTheRecurrenceToTheBit) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> logRho(0.0f, 4.0f), logH(-1.0f, 2.5f);
  for (int n : {1, 2, 5, 37, 45}) {
    const int m = 100;  // more than one block of abscissae
    std::vector<float> x(m + 1), h(static_cast<std::size_t>(n) + 1),
        rho(static_cast<std::size_t>(n) + 1);
    std::vector<float> t(m + 1);
    for (int b = 1; b <= m; ++b)
      x[static_cast<std::size_t>(b)] = 0.01f * std::pow(1.333521f, static_cast<float>(b));
    for (int i = 1; i <= n; ++i) {
      rho[static_cast<std::size_t>(i)] = std::pow(10.0f, logRho(random));
      h[static_cast<std::size_t>(i)] = std::pow(10.0f, logH(random));
    }
    ResistivityTransform(n, x, h, rho, t, m);
    for (int b = 1; b <= m; ++b)
      ASSERT_EQ(t[static_cast<std::size_t>(b)],
                OneAbscissa(n, x[static_cast<std::size_t>(b)], h, rho))
          << "n " << n << " b " << b;
  }
}

TEST(ResistivityTransform, KeptExponentialsGiveTheRecurrenceToTheBitAndAreNeverStale) {
  // A sequence of calls on one cache, as the search and the iteration make them: new
  // resistivities on the same layering, new thicknesses, a thickness changed in one place, new
  // abscissae, fewer layers, and a failing call in the middle.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> logRho(-1.0f, 4.0f), logH(-1.0f, 2.5f);
  const int m = 65, n = 37;
  std::vector<float> x(m + 1), h(n + 1), rho(n + 1), t(m + 1);
  auto newAbscissae = [&](float first) {
    for (int b = 1; b <= m; ++b)
      x[static_cast<std::size_t>(b)] = first * std::pow(1.333521f, static_cast<float>(b));
  };
  auto newThicknesses = [&] {
    for (int i = 1; i <= n; ++i) h[static_cast<std::size_t>(i)] = std::pow(10.0f, logH(random));
  };
  auto newResistivities = [&] {
    for (int i = 1; i <= n; ++i) rho[static_cast<std::size_t>(i)] = std::pow(10.0f, logRho(random));
  };
  TransformCache cache;
  auto expectTheRecurrence = [&](int layers, const char* step) {
    ResistivityTransform(layers, x, h, rho, t, m, cache);
    for (int b = 1; b <= m; ++b)
      ASSERT_EQ(t[static_cast<std::size_t>(b)],
                OneAbscissa(layers, x[static_cast<std::size_t>(b)], h, rho))
          << step << " b " << b;
  };
  newAbscissae(0.01f);
  newThicknesses();
  newResistivities();
  expectTheRecurrence(n, "first");
  newResistivities();
  expectTheRecurrence(n, "new resistivities");
  newThicknesses();
  expectTheRecurrence(n, "new thicknesses");
  h[20] *= 1.0000001f;
  expectTheRecurrence(n, "one thickness a bit changed");
  h[3] = -h[3];
  expectTheRecurrence(n, "one thickness of the other sign");
  newAbscissae(0.02f);
  expectTheRecurrence(n, "new abscissae");
  expectTheRecurrence(12, "fewer layers");
  // A zero abscissa fails before the cache is made; the next call computes afresh.
  const float kept = x[30];
  x[30] = 0;
  EXPECT_EQ(FailureOf([&] { ResistivityTransform(n, x, h, rho, t, m, cache); }),
            keltra::EngineFailure::kDivisionByZero);
  x[30] = kept;
  expectTheRecurrence(n, "after a failure");
}

TEST(ResistivityTransform, ZeroAbscissaOrZeroDivisorIsDivisionByZero) {
  const std::array<float, 2> zero{0, 0};
  const std::array<float, 3> h{0, 1, 0};
  const std::array<float, 3> rho{0, 10, 20};
  std::array<float, 2> t{};
  EXPECT_EQ(FailureOf([&] { ResistivityTransform(2, zero, h, rho, t, 1); }),
            keltra::EngineFailure::kDivisionByZero);
  const std::array<float, 2> x{0, 1};
  const std::array<float, 3> opposite{0, -20, 20};
  EXPECT_EQ(FailureOf([&] { ResistivityTransform(2, x, h, opposite, t, 1); }),
            keltra::EngineFailure::kDivisionByZero);
}

TEST(RmsPercent, RelativeToTheObservedValues) {
  const std::array<float, 3> observed{0, 100, 50};
  const std::array<float, 3> calculated{0, 110, 45};  // +10 % and -10 %
  EXPECT_NEAR(RmsPercent(observed, calculated, 2), 10.0f, 1e-4f);
  const std::array<float, 3> withZero{0, 100, 0};
  EXPECT_EQ(FailureOf([&] { RmsPercent(withZero, calculated, 2); }),
            keltra::EngineFailure::kDivisionByZero);
  EXPECT_EQ(FailureOf([&] { RmsPercent(observed, calculated, 0); }),
            keltra::EngineFailure::kDivisionByZero);
}

}  // namespace
}  // namespace keltra
