#include "keltra/detail/arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "keltra/engine_error.h"

namespace keltra {

namespace {

TEST(Log10, DividesTheNaturalLogarithmBy2_3025849) {
  struct Case {
    float x;
    float log;
  };
  const Case cases[] = {{1000, 3}, {1, 0}, {10, 1}, {0.01f, -2}, {100000, 5}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Log10(c.x), c.log) << c.x;
  EXPECT_EQ(Log10(2.0f), std::log(2.0f) / 2.3025849f);
}

TEST(Log10, ValueNotPositiveFailsAsNotPositive) {
  for (float x : {0.0f, -1.0f, -0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    try {
      Log10(x);
      ADD_FAILURE() << x;
    } catch (const keltra::EngineError& e) {
      EXPECT_EQ(e.failure(), keltra::EngineFailure::kNotPositive);
    }
  }
  EXPECT_THROW(GeometricMean(0, 10), keltra::EngineError);
}

TEST(MetresToFeet, DividesBy0_3048AndHoldsTo99999) {
  struct Case {
    float metres;
    float feet;
  };
  const Case cases[] = {
      {0.3048f, 1},     {99999, 99999}, {30.48f, 100}, {0, 0}, {30479.0f, 30479.0f / 0.3048f},
      {30480.0f, 99999}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(MetresToFeet(c.metres), c.feet) << c.metres;
}

TEST(GeometricMean, IsTenToTheMeanOfTheLogarithms) {
  // The constant 2.3025849 is a hair below ln 10, so Log10(10) is one unit in the last place
  // above 1 and the mean of 10 and 1000 comes out within a few units of 100.
  struct Case {
    float a, b, mean;
  };
  const Case cases[] = {{10, 1000, 100}, {4, 9, 6}, {5, 5, 5}, {0.01f, 100, 1}};
  for (const Case& c : cases) EXPECT_NEAR(GeometricMean(c.a, c.b), c.mean, c.mean * 1e-6f);
}

}  // namespace
}  // namespace keltra
