/*
 * Builds layered models, turns them into resistivity curves and checks the depths at which contour
 * values are found on them. Layers and Values shift plain lists into one-based arrays, Search runs
 * BuildResistivityCurve and then FindContourDepths on its curve, and Rows formats the finds for
 * comparison with the printed table. The last test calls UsableModel and BuildResistivityCurve
 * directly, for models that give no curve.
 */
#include "keltra/detail/contour_curve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keltra/detail/contour_values.h"
#include "keltra/detail/number_text.h"

namespace keltra {

namespace {

struct Model {
  std::vector<float> depths;         // element 0 unused
  std::vector<float> resistivities;  // element 0 unused
  // Element 0 is not a layer, so both vectors must hold it before this is called; on empty ones
  // the result is -1.
  int layers() const { return static_cast<int>(depths.size()) - 1; }
};

// Takes copies because it puts the unused element in front: {2, 10, 99999} becomes {0, 2, 10,
// 99999}, which layers() counts as 3.
Model Layers(std::vector<float> depths, std::vector<float> resistivities) {
  depths.insert(depths.begin(), 0);
  resistivities.insert(resistivities.begin(), 0);
  return {depths, resistivities};
}

// count is raised before each write, so the first value lands in element 1 and count ends as the
// index of the last. The list must fit the array.
ContourValues Values(std::vector<float> values) {
  ContourValues contours;
  for (float v : values) contours.values[static_cast<std::size_t>(++contours.count)] = v;
  return contours;
}

// The table rows as MORDAX prints them, so the expectations read like the printed table.
std::vector<std::string> Rows(const ContourDepths& found) {
  std::vector<std::string> rows;
  for (int i = 1; i <= found.count; ++i)
    rows.push_back(keltra::FormatTemplate("#####.# #####.#", {found.depths[i], found.values[i]}));
  return rows;
}

struct Result {
  ResistivityCurve curve;
  ContourDepths found;
  std::string lastDepth;
};

Result Search(const Model& model, const ContourValues& contours) {
  Result r;
  BuildResistivityCurve(model.depths, model.resistivities, model.layers(), r.curve);
  FindContourDepths(r.curve, contours, r.found);
  // The depth of the curve's last point, not of the last find: with the flat segments below it is
  // 52.0 while the last find is at 16.5.
  r.lastDepth = keltra::FormatTemplate("#####.#", {r.curve.depths[r.curve.pointCount]});
  return r;
}

TEST(ContourDepths, RisingModelCurvePointsAndTable) {
  Result r = Search(Layers({2, 10, 99999}, {10, 100, 1000}), PresetContourValues());
  ASSERT_EQ(r.curve.pointCount, 5);
  // The interfaces at 2 and 10 alternate with points inside the layers: 4.472 is sqrt(2 * 10), and
  // the outer points lie the same factor 2.236 away, at 2 / 2.236 and 10 * 2.236.
  const float depths[] = {0.894f, 2, 4.472f, 10, 22.36f};
  // At an interface the value is the geometric mean of the two layers, as in sqrt(10 * 100) =
  // 31.62.
  const float rhos[] = {10, 31.62f, 100, 316.2f, 1000};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_NEAR(r.curve.depths[i], depths[i - 1], 0.001f) << i;
    EXPECT_NEAR(r.curve.resistivities[i], rhos[i - 1], rhos[i - 1] * 1e-4f) << i;
  }
  // 1 to 10 are not found: 10 is the curve's very first point. 1000 is found at the curve's end.
  EXPECT_EQ(Rows(r.found),
            (std::vector<std::string>{"    1.2    15.0", "    1.5    20.0", "    1.9    30.0",
                                      "    2.6    45.0", "    3.5    70.0", "    4.5   100.0",
                                      "    5.9   150.0", "    7.3   200.0", "    9.6   300.0",
                                      "   12.8   450.0", "   17.4   700.0", "   22.4  1000.0"}));
  EXPECT_EQ(r.lastDepth, "   22.4");
  EXPECT_FALSE(r.found.cutOff);
}

TEST(ContourDepths, LowBetweenTwoHighsIsFoundDownThenUp) {
  // The curve runs 100, 31.6, 10, 31.6, 100, so values in between are found on both branches, but
  // 10, where the branches meet, is found once.
  Result r = Search(Layers({2, 10, 99999}, {100, 10, 100}), PresetContourValues());
  // 100 equals the first point, so it is not found on the way down.
  EXPECT_EQ(Rows(r.found),
            (std::vector<std::string>{"    1.1    70.0", "    1.6    45.0", "    2.1    30.0",
                                      "    2.8    20.0", "    3.4    15.0", "    4.5    10.0",
                                      "    5.9    15.0", "    7.3    20.0", "    9.6    30.0",
                                      "   12.8    45.0", "   17.4    70.0", "   22.4   100.0"}));
  EXPECT_EQ(r.lastDepth, "   22.4");
}

TEST(ContourDepths, FlatSegmentsFindNothing) {
  Result r = Search(Layers({3, 10, 30, 99999}, {50, 50, 500, 500}), PresetContourValues());
  // Four layers give 2 * 4 - 1 = 7 points, here 50, 50, 50, 158.1, 500, 500, 500. Just the two
  // middle segments rise, so the finds run from 70 to 450.
  ASSERT_EQ(r.curve.pointCount, 7);
  EXPECT_EQ(Rows(r.found),
            (std::vector<std::string>{"    6.5    70.0", "    7.9   100.0", "    9.7   150.0",
                                      "   11.2   200.0", "   13.6   300.0", "   16.5   450.0"}));
  EXPECT_EQ(r.lastDepth, "   52.0");
}

TEST(ContourDepths, ValuesOutsideTheCurveOrNoValuesGiveEmptyTables) {
  Model rising = Layers({2, 10, 99999}, {10, 100, 1000});
  EXPECT_EQ(Search(rising, Values({1, 2, 5})).found.count, 0);
  EXPECT_EQ(Search(rising, Values({2000, 5000})).found.count, 0);
  EXPECT_EQ(Search(rising, ContourValues{}).found.count, 0);
  EXPECT_EQ(Search(Layers({2, 10, 99999}, {40, 40, 40}), PresetContourValues()).found.count, 0);
}

TEST(ContourDepths, EqualContourValuesAreEachFound) {
  // Finds are interpolated in the logarithms of depth and resistivity: 300 lies 0.954 of the way
  // from 100 at 4.472 to 316.2 at 10, so its depth is 4.472 * 2.236^0.954 = 9.6.
  Result r = Search(Layers({2, 10, 99999}, {10, 100, 1000}), Values({30, 30, 300}));
  EXPECT_EQ(Rows(r.found),
            (std::vector<std::string>{"    1.9    30.0", "    1.9    30.0", "    9.6   300.0"}));
}

TEST(ContourDepths, MoreThanAHundredCrossingsAreCutAtTheTable) {
  // 49 layers swinging between 1 and 7000 cross every preset on nearly every segment.
  std::vector<float> depths, rhos;
  for (int i = 1; i <= 49; ++i) {
    depths.push_back(i == 49 ? 99999.0f : static_cast<float>(i));
    rhos.push_back(i % 2 ? 0.5f : 9000.0f);
  }
  Result r = Search(Layers(depths, rhos), PresetContourValues());
  EXPECT_EQ(r.found.count, kMaxFound);
  EXPECT_TRUE(r.found.cutOff);
}

TEST(ContourDepths, UnusableModelsAreNamedAndGiveNoCurve) {
  struct Case {
    Model model;
    ModelProblem problem;
  };
  // Its 51 equal depths would be bad values too, so this case also fixes that the layer count is
  // judged first.
  std::vector<float> many(51, 10.0f);
  const Case cases[] = {
      {Layers({99999}, {10}), ModelProblem::kTooFewLayers},
      {Layers({5, 99999}, {10, 100}), ModelProblem::kTooFewLayers},
      {Layers(many, many), ModelProblem::kTooManyLayers},
      {Layers({2, 2, 99999}, {10, 100, 1000}), ModelProblem::kBadValues},
      {Layers({2, 10, 99999}, {10, 0, 1000}), ModelProblem::kBadValues},
      {Layers({0, 10, 99999}, {10, 100, 1000}), ModelProblem::kBadValues},
      {Layers({2, 10, 0}, {10, 100, 1000}), ModelProblem::kUsable},  // the bottom depth is a marker
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsableModel(c.model.depths, c.model.resistivities, c.model.layers()), c.problem)
        << c.model.layers();
  }
  ResistivityCurve curve;
  // A leftover count shows that a refused model resets the curve instead of leaving the old points
  // in place.
  curve.pointCount = 7;
  BuildResistivityCurve(cases[2].model.depths, cases[2].model.resistivities, 51, curve);
  EXPECT_EQ(curve.pointCount, 0);
}

}  // namespace
}  // namespace keltra
