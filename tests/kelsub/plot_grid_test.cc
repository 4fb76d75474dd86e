#include "kelsub/plot_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/framebuffer.h"

namespace kelsub {

using keltra::PointArray;
namespace {

PointArray Points(std::vector<float> values) {
  PointArray a{};
  for (std::size_t i = 0; i < values.size(); ++i) a[i + 1] = values[i];
  return a;
}

TEST(ChooseAxisDecades, FollowsTheFirstSpacingAndShiftsWhenTheCurveIsShort) {
  struct Case {
    std::vector<float> spacings, resistivities;
    XDecades x;
    YDecades y;
  };
  const std::vector<Case> cases = {
      // 1000 lies above the last spacing 150: one decade to the left.
      {{1.5f, 15, 150}, {30, 100, 300}, {0, 0.1f, 1, 10, 100, 1000}, {0, 1, 10, 100, 1000}},
      // 1000 is not above 1500: no shift.
      {{1.5f, 15, 1500}, {30, 100, 300}, {0, 1, 10, 100, 1000, 10000}, {0, 1, 10, 100, 1000}},
      // A first spacing of 0.5 starts at 0.1; the extremes 5 and 5000 have the mean 158.
      {{0.5f, 5, 50, 500},
       {5000, 5, 50, 40},
       {0, 0.1f, 1, 10, 100, 1000},
       {0, 10, 100, 1000, 10000}},
      // One point only: its own decade, shifted.
      {{20}, {7}, {0, 1, 10, 100, 1000, 10000}, {0, 0.1f, 1, 10, 100}},
      // Points that cannot be plotted are passed over (here the first and the last).
      {{-1, 2, 20, 200, 0},
       {100, 100, 100, 100, 100},
       {0, 0.1f, 1, 10, 100, 1000},
       {0, 10, 100, 1000, 10000}},
  };
  for (const Case& c : cases) {
    XDecades x{};
    YDecades y{};
    ChooseAxisDecades(x, y, Points(c.spacings), Points(c.resistivities),
                      static_cast<int>(c.spacings.size()));
    for (int k = 1; k <= 5; ++k)
      EXPECT_FLOAT_EQ(x[k], c.x[k]) << "x decade " << k << " of " << c.spacings[0];
    for (int k = 1; k <= 4; ++k)
      EXPECT_FLOAT_EQ(y[k], c.y[k]) << "y decade " << k << " of " << c.spacings[0];
  }
}

TEST(ChooseAxisDecades, EveryDecadeIsTheExactPowerOfTen) {
  // Compared bit for bit: each decade must be the single-precision number nearest its power of
  // ten (the literals below), so that its label reads .1, not .09999999.
  struct Case {
    std::vector<float> spacings, resistivities;
    XDecades x;
    YDecades y;
  };
  const std::vector<Case> cases = {
      // Below 1 ohm-m: the mean 0.77 lies in the decade from 0.1 to 1.
      {{1, 10, 100}, {0.3f, 0.8f, 2}, {0, 0.1f, 1, 10, 100, 1000}, {0, 0.01f, 0.1f, 1, 10}},
      {{0.5f, 5, 50},
       {0.003f, 0.01f, 0.02f},
       {0, 0.01f, 0.1f, 1, 10, 100},
       {0, 1e-4f, 1e-3f, 0.01f, 0.1f}},
      {{0.05f, 0.5f, 5, 50},
       {2e-6f, 5e-6f, 3e-6f, 2e-6f},
       {0, 0.01f, 0.1f, 1, 10, 100},
       {0, 1e-7f, 1e-6f, 1e-5f, 1e-4f}},
      {{0.003f, 0.3f, 30}, {40, 60, 50}, {0, 1e-3f, 0.01f, 0.1f, 1, 10}, {0, 1, 10, 100, 1000}},
      {{2e-5f, 1e-3f},
       {3e4f, 2e5f},
       {0, 1e-6f, 1e-5f, 1e-4f, 1e-3f, 0.01f},
       {0, 1000, 1e4f, 1e5f, 1e6f}},
      {{30, 3e4f, 3e6f},
       {2e7f, 4e8f, 1e8f},
       {0, 10, 100, 1000, 1e4f, 1e5f},
       {0, 1e6f, 1e7f, 1e8f, 1e9f}},
  };
  for (const Case& c : cases) {
    XDecades x{};
    YDecades y{};
    ChooseAxisDecades(x, y, Points(c.spacings), Points(c.resistivities),
                      static_cast<int>(c.spacings.size()));
    EXPECT_EQ(x, c.x) << "spacings from " << c.spacings[0];
    EXPECT_EQ(y, c.y) << "resistivities from " << c.resistivities[0];
  }
}

TEST(ChooseAxisDecades, NoPlottablePointGivesTheDefaultDecades) {
  XDecades x{};
  YDecades y{};
  ChooseAxisDecades(x, y, Points({0, -3}), Points({10, 10}), 2);
  EXPECT_EQ(x, (XDecades{0, 1, 10, 100, 1000, 10000}));
  EXPECT_EQ(y, (YDecades{0, 1, 10, 100, 1000}));
}

class LogGrid : public ::testing::Test {
 protected:
  void Draw(int height) {
    fb.setSize(640, height);
    fb.setViewport(200, 45, 630, height == 350 ? 300 : 170);
    fb.setForeground(15);
    DrawLogGrid(fb, XDecades{0, 0.1f, 1, 10, 100, 1000}, YDecades{0, 1, 10, 100, 1000});
  }
  bool Lit(int x, int y) const { return fb.pixel(x, y) == 15; }
  platform::Framebuffer fb;
};

TEST_F(LogGrid, DecadeLinesFallWhereTheWindowPutsThem) {
  Draw(350);
  // Single-precision logarithms may put a line half a pixel off the exact mapping.
  auto column = [&](int x) {
    for (int y = 45; y <= 300; ++y)
      if (!Lit(x, y)) return false;
    return true;
  };
  for (float e : {-1.0f, 0.0f, 1.0f, 2.0f, 3.0f}) {
    int x = fb.toPixelX(e);
    EXPECT_TRUE(column(x) || column(x - 1) || column(x + 1)) << "vertical line at decade " << e;
  }
  EXPECT_EQ(fb.toPixelX(-1), 200);
  EXPECT_EQ(fb.toPixelX(3), 630);
  for (float e : {0.0f, 1.0f, 2.0f, 3.0f}) {
    int y = fb.toPixelY(e);
    for (int x = 200; x <= 630; ++x) ASSERT_TRUE(Lit(x, y)) << "horizontal line at decade " << e;
  }
  EXPECT_EQ(fb.toPixelY(0), 300);
  EXPECT_EQ(fb.toPixelY(3), 45);
  // Nothing lies outside the viewport.
  for (int y = 0; y < 350; ++y) {
    EXPECT_FALSE(Lit(199, y));
    EXPECT_FALSE(Lit(631, y));
  }
  for (int x = 0; x < 640; ++x) {
    EXPECT_FALSE(Lit(x, 44));
    EXPECT_FALSE(Lit(x, 301));
  }
}

TEST_F(LogGrid, TicksMarkTwoToNineOfEveryDecadeAtAllFourEdges) {
  Draw(350);
  // x ticks: about 5 pixels up from the bottom and down from the top.
  for (int j = 2; j <= 9; ++j) {
    int x = fb.toPixelX(std::log10(j * 1.0));  // in the decade from 1 to 10
    EXPECT_TRUE(Lit(x, 296)) << j;
    EXPECT_TRUE(Lit(x, 49)) << j;
    EXPECT_FALSE(Lit(x, 292)) << j;
    EXPECT_FALSE(Lit(x, 53)) << j;
    int y = fb.toPixelY(1 + std::log10(j * 1.0));  // in the decade from 10 to 100
    EXPECT_TRUE(Lit(204, y)) << j;
    EXPECT_TRUE(Lit(626, y)) << j;
    EXPECT_FALSE(Lit(208, y)) << j;
    EXPECT_FALSE(Lit(622, y)) << j;
  }
  // Between the ticks the edge region is empty.
  int between = fb.toPixelX(std::log10(1.5));
  EXPECT_FALSE(Lit(between, 297));
}

TEST_F(LogGrid, TheTwoHundredLineScreenHasShorterDecades) {
  Draw(200);
  EXPECT_EQ(fb.toPixelY(0), 170);
  EXPECT_EQ(fb.toPixelY(3), 45);
  for (int y = 45; y <= 170; ++y) EXPECT_TRUE(Lit(200, y));
  for (int y = 171; y < 200; ++y) EXPECT_FALSE(Lit(200, y));
  EXPECT_EQ(fb.toPixelY(1), 128);  // about 42 pixels a decade
}

}  // namespace
}  // namespace kelsub
