/*
 * Checks the conversion between numbers and text in both directions: free-format text and
 * pattern-driven text going out, the leading number of a text coming in, and rounding to a whole
 * number. Tables of inputs and expected results are walked by loops that print the failing input.
 * Strings are compared whole, so padding and the trailing space are part of what is fixed here.
 * One test joins the two directions by handing FormatNumber's text to ValueOf.
 */
#include "keltra/detail/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace keltra {

namespace {

// The first character is the sign's column, a space or a minus, and a space closes the text. No
// zero is written before the point. Seven significant digits are the limit: 9999999 stays plain,
// while 12345678 has eight and becomes 1.234568E+07. Small values stay plain if their digits fit,
// as .0125 does, yet 0.001 turns into 1E-03.
TEST(FormatNumber, FreeFormatCases) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {5, " 5 "},
      {12.5f, " 12.5 "},
      {64.3f, " 64.3 "},
      {0, " 0 "},
      {-1, "-1 "},
      {0.5f, " .5 "},
      {-0.5f, "-.5 "},
      {0.05f, " .05 "},
      {99999, " 99999 "},
      {1.333521f, " 1.333521 "},
      {1234567, " 1234567 "},
      {9999999, " 9999999 "},
      {1e7f, " 1E+07 "},
      {1.5e7f, " 1.5E+07 "},
      {12345678, " 1.234568E+07 "},
      {0.001f, " 1E-03 "},
      {0.0125f, " .0125 "},
      {3e-20f, " 3E-20 "},
      {100, " 100 "},
      {0.1f, " .1 "},
      {-250000, "-250000 "},
      {1.0f / 3.0f, " .3333333 "},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

// Exact equality can be asked here because each listed value is the float nearest to a decimal of
// at most seven digits, so writing that decimal and reading it again lands on the same float.
TEST(FormatNumber, ReadsBackAsTheSameValueWhenSevenDigitsSuffice) {
  const float values[] = {0.5f, 0.3048f, 1.333521f, 12.34567f, 0.004f,
                          1e7f, 2.5e9f,  98765.43f, 1.778279f, 3.162278e-5f};
  for (float v : values) EXPECT_EQ(ValueOf(FormatNumber(v)), v) << FormatNumber(v);
  // Values that need more than 7 digits come back within the seventh digit.
  float v = 1.3335210f * 1.3335210f * 1.3335210f;
  EXPECT_NEAR(ValueOf(FormatNumber(v)), v, v * 1e-6f);
}

TEST(FormatNumber, NotANumberAndInfinityAreNamed) {
  EXPECT_EQ(FormatNumber(std::numeric_limits<float>::quiet_NaN()), " NAN ");
  EXPECT_EQ(FormatNumber(-std::numeric_limits<float>::infinity()), "-INF ");
}

// A field's width counts its point and the sign. In "#.##" the value -0.25 drops its leading zero
// to make room for the minus. A number too wide is written in full behind a percent sign, so 123
// in "##" gives "%123". When the values run out, the text stops before the next field, which is
// why " c" is missing from "a  7 b ".
TEST(FormatTemplate, FieldsAndLiterals) {
  struct Case {
    const char* pattern;
    std::initializer_list<double> values;
    const char* text;
  };
  const Case cases[] = {
      {"Shift = ###.###  RMS% = ###.###", {0.7f, 12.3456}, "Shift =   0.700  RMS% =  12.346"},
      {" RMS% = ###.###", {1.23449}, " RMS% =   1.234"},
      {"   LAST DEPTH = #####.#", {22.36}, "   LAST DEPTH =    22.4"},
      {"   #####.#     #####.#", {1.2, 15}, "       1.2        15.0"},
      {"#####.##", {99999}, "99999.00"},
      {"   #####.## (#####.##)   #####.##",
       {3.048f, 10.0, 98},
       "       3.05 (   10.00)      98.00"},
      {"###.##", {-1.5}, " -1.50"},
      {".##", {0.456}, ".46"},
      {"#.##", {-0.25}, "-.25"},
      {"##", {123}, "%123"},
      {"#####.#", {-0.01}, "    0.0"},
      {"a ## b ## c", {7}, "a  7 b "},
      {"no fields", {}, "no fields"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTemplate(c.pattern, c.values), c.text) << c.pattern;
}

// Rounding can widen a number: 99999.95f becomes 100000.0, one digit more than "#####.#" holds, so
// the overflow mark appears. The nextafter cases show that one float step below 0.125 is already
// enough to round down to 0.12.
TEST(FormatTemplate, HalvesRoundAwayFromZero) {
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  };
  const Case cases[] = {
      // Exact halves of single-precision values.
      {"##.#", 12.25f, "12.3"},
      {"##.#", 20.25f, "20.3"},
      {"###.#", -12.25f, "-12.3"},
      {"#.##", 0.125f, "0.13"},
      {"#.##", -0.125f, "-.13"},
      {"###.###", 0.0625f, "  0.063"},
      {"###.###", 1.0625f, "  1.063"},
      {"##", 2.5f, " 3"},
      {"##", 3.5f, " 4"},
      {"##", -2.5f, "-3"},
      {"#", 0.5f, "1"},
      {"#.##", 0.005f, "0.01"},
      {"##.#", 9.95f, "10.0"},
      {"#####.#", 99999.95f, "%100000.0"},
      // The decimal a value stands for is rounded, not the binary fraction just below it.
      {"#.##", 1.005f, "1.01"},
      {"##.#", 12.45f, "12.5"},
      {"#.##", 2.675, "2.68"},
      // Not halves: the nearest neighbours round as they lie.
      {"#.##", 1.0049f, "1.00"},
      {"##.#", 12.35f, "12.4"},
      {"#.##", 0.0049f, "0.00"},
      {"#.##", std::nextafter(0.125f, 0.0f), "0.12"},
      {"#.##", std::nextafter(0.125f, 1.0f), "0.13"},
      // What rounds to zero has no sign.
      {"#.#", -0.04f, "0.0"},
      {"#.#", -0.05f, "-.1"},
      {"#.##", 0.0004f, "0.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatTemplate(c.pattern, {c.value}), c.text) << c.pattern << " " << c.value;
  // The free-format text is not rounded at all.
  EXPECT_EQ(FormatNumber(12.25f), " 12.25 ");
  EXPECT_EQ(FormatNumber(-0.125f), "-.125 ");
}

// Reading stops at the first character that cannot continue the number, so "1,5" is 1 and "4e" is
// 4. D works as an exponent letter like E. Leading spaces are skipped but a tab is not, and a text
// that starts with no number gives 0.
TEST(ValueOf, TheNumberATextStartsWith) {
  struct Case {
    const char* text;
    float value;
  };
  const Case cases[] = {
      {"12.5", 12.5f}, {"  7", 7},
      {"-1", -1},      {"-5", -5},
      {".5", 0.5f},    {"-.5", -0.5f},
      {"+3", 3},       {"0", 0},
      {"0.0", 0},      {"", 0},
      {"abc", 0},      {"12-B", 12},
      {"1,5", 1},      {"1.5E+07", 1.5e7f},
      {"2e3x", 2000},  {"4e", 4},
      {"3D2", 300},    {"- 5", 0},
      {".", 0},        {"NaN", 0},
      {"INF", 0},      {"\t5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueOf(c.text), c.value) << '"' << c.text << '"';
  // Too large a number gives an infinity with its sign kept, not an exception or a 0.
  EXPECT_TRUE(std::isinf(ValueOf(std::string(400, '9'))));
  EXPECT_TRUE(std::isinf(ValueOf("-1e999")));
  EXPECT_LT(ValueOf("-1e999"), 0);
}

// Unlike FormatTemplate, where 2.5 becomes 3, a tie here goes to the even side: 26.5 to 26 and
// 33.5 to 34. Results are held within -32768 to 32767, and NaN gives 0.
TEST(RoundToInteger, HalvesGoToTheEvenNeighbour) {
  struct Case {
    float value;
    int result;
  };
  const Case cases[] = {{0.5f, 0},  {1.5f, 2},      {2.5f, 2},      {-2.5f, -2},
                        {2.4f, 2},  {2.6f, 3},      {26.5f, 26},    {33.5f, 34},
                        {-0.4f, 0}, {99999, 32767}, {-1e9f, -32768}};
  for (const Case& c : cases) EXPECT_EQ(RoundToInteger(c.value), c.result) << c.value;
  EXPECT_EQ(RoundToInteger(std::numeric_limits<float>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace keltra
