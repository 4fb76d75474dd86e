/*
 * Checks how contour values are read from text, written back and cut where they fall out of order.
 * Values fills the one-based array and Held takes it out again as a plain vector, so that whole
 * lists can be compared. The written text goes back through ParseContourValues and
 * HoldsContourValues, so a change of format must keep all three in step.
 */
#include "keltra/detail/contour_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace keltra {

namespace {

// Skips the unused element 0; count must lie between 0 and the array's last index for the range to
// be valid.
std::vector<float> Held(const ContourValues& contours) {
  return {contours.values.begin() + 1, contours.values.begin() + 1 + contours.count};
}

ContourValues Values(const std::vector<float>& values) {
  ContourValues contours;
  for (float value : values) contours.values[static_cast<std::size_t>(++contours.count)] = value;
  return contours;
}

TEST(ParseContourValues, NumberItems) {
  // A blank next to a comma adds no item, but two commas enclose an empty one that reads as 0.
  // Blank lines give nothing.
  EXPECT_EQ(Held(ParseContourValues("1 2,3\r\n4 ,5,,6\n\n  7.5E+01  ")),
            (std::vector<float>{1, 2, 3, 4, 5, 0, 6, 75}));
  EXPECT_EQ(Held(ParseContourValues("abc 20")), (std::vector<float>{0, 20}));
  EXPECT_EQ(Held(ParseContourValues(" \r\n \r\n")), (std::vector<float>{}));
}

// What is written is read back as the same values to the bit, small, large and seven-digit ones
// included, and is a values file that a reader accepts.
TEST(ContourValuesText, ReadsBackAsTheSameValues) {
  const std::vector<std::vector<float>> lists = {
      Held(PresetContourValues()),
      {0.005f, 0.25f, 1, 12345.67f, 99999, 1.5e7f},
      {42},
  };
  for (const std::vector<float>& list : lists) {
    const std::string text = ContourValuesText(Values(list));
    SCOPED_TRACE(text);
    EXPECT_EQ(Held(ParseContourValues(text)), list);
    EXPECT_TRUE(HoldsContourValues(text));
  }
  EXPECT_EQ(ContourValuesText(Values({1, 1.5f})), " 1 \r\n 1.5 \r\n");
}

TEST(ContourValuesText, AnEmptyOrDamagedCountNeverRunsPastTheList) {
  EXPECT_EQ(ContourValuesText(ContourValues{}), "");
  EXPECT_FALSE(HoldsContourValues(ContourValuesText(ContourValues{})));
  ContourValues negative = Values({1, 2});
  negative.count = -3;
  EXPECT_EQ(ContourValuesText(negative), "");
  ContourValues full;
  for (int k = 1; k <= kMaxContourValues; ++k)
    full.values[static_cast<std::size_t>(k)] = static_cast<float>(k);
  // A count beyond the array is limited to kMaxContourValues lines, just as a negative one writes
  // none.
  full.count = kMaxContourValues + 20;
  const std::string text = ContourValuesText(full);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kMaxContourValues);
  const ContourValues back = ParseContourValues(text);
  EXPECT_EQ(back.count, kMaxContourValues);
  EXPECT_EQ(back.values[kMaxContourValues], static_cast<float>(kMaxContourValues));
}

TEST(KeepValuesInOrder, CutsBeforeTheFirstValueSmallerThanTheOneBefore) {
  struct Case {
    std::vector<float> values;
    bool cut;
    std::vector<float> kept;
  };
  // Equal neighbours stay, and everything after the cut goes: {1, 3, 2, 5} keeps 1 and 3, although
  // 5 would be in order again.
  const Case cases[] = {
      {{1, 2, 2, 3}, false, {1, 2, 2, 3}},
      {{1, 3, 2, 5}, true, {1, 3}},
      {{5, 1}, true, {5}},
      {{}, false, {}},
  };
  for (const Case& c : cases) {
    ContourValues contours = Values(c.values);
    EXPECT_EQ(KeepValuesInOrder(contours), c.cut);
    EXPECT_EQ(Held(contours), c.kept);
  }
}

}  // namespace
}  // namespace keltra
