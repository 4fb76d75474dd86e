/*
 * Writes soundings and layered models as text, reads them back, and checks both the exact
 * characters and the values that return. Point arrays count from 1, so a vector of the same points
 * sits one place lower. ReadSoundingText and its fellow readers throw an EngineError when the text
 * stops inside an item, and FailureOf turns that into a value to compare; SoundingPointCount
 * passes over such a leftover. Counts above what a record holds are cut to 45, while
 * ReadAllSoundingPoints and LayeredModelAsRead go beyond that.
 */
#include "keltra/detail/sounding_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "keltra/engine_error.h"

namespace keltra {

namespace {

// n must not be negative: the cast would turn -1 into a huge length and the string constructor
// would throw.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The failure a reader throws, or none.
template <typename Operation>
std::optional<keltra::EngineFailure> FailureOf(Operation&& operation) {
  // An exception of another type passes through and fails the test in GoogleTest. When nothing is
  // thrown, nullopt equals no enumerator, so a comparison with an expected failure fails as well.
  try {
    operation();
  } catch (const keltra::EngineError& e) {
    return e.failure();
  }
  return std::nullopt;
}

TEST(PointLine, SecondNumberStartsAtTheNextPrintZone) {
  struct Case {
    float first;
    float second;
    std::string line;
  };
  // Print zones are 14 characters wide. " 5 " takes 3, so 11 blanks bring the second number to
  // character 15. A first number of exactly 14 characters fills its zone and pushes the second to
  // character 29. A minus sign takes the place of the leading blank.
  const Case cases[] = {
      {5, 12.5f, " 5 " + Blanks(11) + " 12.5 "},
      {0.5f, -3, " .5 " + Blanks(10) + "-3 "},
      {1.23456e7f, 1, " 1.23456E+07 " + Blanks(1) + " 1 "},     // 13 characters: character 15
      {1.234567e7f, 1, " 1.234567E+07 " + Blanks(14) + " 1 "},  // 14 characters: character 29
      {-1.234567e7f, 2, "-1.234567E+07 " + Blanks(14) + " 2 "},
  };
  for (const Case& c : cases) EXPECT_EQ(PointLine(c.first, c.second), c.line) << c.first;
}

TEST(SoundingText, ValuesRoundTripIncludingSmallAndExponentForms) {
  const float values[] = {0.5f,  0.3048f,   0.0125f,   0.001f, 3.162278e-5f, 1e7f,   1.5e7f, 2.5e9f,
                          99999, 1.333521f, 12.34567f, 64.3f,  9999999,      -0.25f, 0};
  const int n = static_cast<int>(std::size(values));
  PointArray a{}, rho{};
  // rho holds the same values in reverse order, so each of them passes through both columns of the
  // text.
  for (int i = 1; i <= n; ++i) a[i] = values[i - 1], rho[i] = values[n - i];
  const std::string title = "NORTH, VALLEY \"A\" 12";  // a comma and quotes
  const std::string text = SoundingText(title, "METERS", a, rho, n);
  PointArray a2{}, rho2{};
  const SoundingFileHeader h = ReadSoundingText(text, a2, rho2);
  EXPECT_EQ(h.title, title);
  EXPECT_EQ(h.unit, "METERS");
  ASSERT_EQ(h.pointCount, n);
  for (int i = 1; i <= n; ++i) {
    // Exact equality is meant: the digits written must be enough to give the very same float back.
    EXPECT_EQ(a2[i], a[i]) << i;
    EXPECT_EQ(rho2[i], rho[i]) << i;
  }
}

// A record holds 45 points: that many are written, more are read as 45; every point of a longer
// text is there for the readers that take any number.
TEST(SoundingText, FortyFivePointsWriteFortySevenLinesAndMoreReadAsFortyFive) {
  PointArray a{}, rho{};
  for (int i = 1; i <= kMaxPoints; ++i)
    a[i] = static_cast<float>(i), rho[i] = 100.0f + static_cast<float>(i);
  // Asking for 48 points still gives two text lines and 45 point lines, hence 47 line ends.
  std::string text = SoundingText("T", "FEET", a, rho, kMaxPoints + 3);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 47);
  // Points 46 and 47 are added by hand because SoundingText stops at 45.
  text += " 46  146\r\n 47 147\r\n";
  PointArray a2{}, rho2{};
  const SoundingFileHeader h = ReadSoundingText(text, a2, rho2);
  EXPECT_EQ(h.pointCount, 45);
  EXPECT_EQ(a2[45], 45.0f);
  EXPECT_EQ(rho2[45], 145.0f);

  const auto all = ReadAllSoundingPoints(text);
  ASSERT_EQ(all.size(), 47u);
  for (int i = 1; i <= kMaxPoints; ++i) {
    EXPECT_EQ(all[static_cast<std::size_t>(i - 1)].first, a2[i]) << i;
    EXPECT_EQ(all[static_cast<std::size_t>(i - 1)].second, rho2[i]) << i;
  }
  EXPECT_EQ(all.back(), (std::pair<float, float>{47, 147}));
}

TEST(SoundingPointCount, CountsEveryPairAfterTheTwoTextLines) {
  // Digits in the title must not count as points. A text without its unit line counts as 0 here,
  // whereas ReadSoundingText throws for it. The literal is split after \x1a because the hex escape
  // would otherwise swallow the digit 2 that follows.
  const struct {
    std::string text;
    int points;
  } cases[] = {
      {"TITLE 1, 2\r\nMETERS\r\n1 10\r\n2 20\r\n", 2},
      {"T\nFEET\n1,10\n2 , 20\n\n", 2},
      {"T\r\nM\r\n1 10 2 20 3 30\r\n4", 3},  // a spacing without its reading is no point
      {"T\r\nM\r\n1 10\r\n\x1a"
       "2 20\r\n",
       1},  // Ctrl-Z ends the text
      {"T\r\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SoundingPointCount(c.text), c.points) << c.text;
}

TEST(SoundingText, ReaderTakesItemsNotLines) {
  struct Case {
    const char* text;
    int count;
    float lastA;
    float lastRho;
  };
  const Case cases[] = {
      {"T\r\nFEET\r\n", 0, 0, 0},               // point lines absent
      {"T\r\nFEET", 0, 0, 0},                   // not even a line end
      {"T\nFEET\n 1 10\n 2\n 20\n", 2, 2, 20},  // LF only; a point split over two lines
      {"T\r\nFEET\r\n1,10\r\n   2      ,  20  \r\n", 2, 2, 20},  // commas and runs of blanks
      {"T\r\nFEET\r\n 1 10 2 20\r\n\r\n  \r\n", 2, 2, 20},  // two points on a line; blank lines
      {"T\r\nFEET\r\n 1 10\r\n\x1a 7 70\r\n", 1, 1, 10},    // DOS end-of-file mark
      {"  T  \r\n FEET \r\n 1 10\r\n", 1, 1, 10},           // blanks around the texts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PointArray a{}, rho{};
    const SoundingFileHeader h = ReadSoundingText(c.text, a, rho);
    EXPECT_EQ(h.title, "T");
    EXPECT_EQ(h.unit, "FEET");
    EXPECT_EQ(h.pointCount, c.count);
    // With a count of 0 this looks at element 0, which must still hold the 0 it was initialised
    // with.
    EXPECT_EQ(a[h.pointCount], c.lastA);
    EXPECT_EQ(rho[h.pointCount], c.lastRho);
    EXPECT_EQ(ReadAllSoundingPoints(c.text).size(), static_cast<std::size_t>(c.count));
  }
}

TEST(SoundingText, TextEndingInsideAnItemFailsAndChangesNothing) {
  for (const char* text : {"T\r\nFEET\r\n 1  10\r\n 2\r\n", "", "T\r\n"}) {
    SCOPED_TRACE(text);
    PointArray a{}, rho{};
    // The first text does hold one whole point, 1 and 10. A reader that stored points as it went
    // would leave 1 here instead of 7.
    a[1] = 7;
    EXPECT_EQ(FailureOf([&] { ReadSoundingText(text, a, rho); }),
              keltra::EngineFailure::kTextEndsEarly);
    EXPECT_EQ(a[1], 7.0f);  // nothing half-read is left behind
  }
  EXPECT_EQ(FailureOf([] { ReadAllSoundingPoints("T\r\nFEET\r\n 1  10\r\n 2\r\n"); }),
            keltra::EngineFailure::kTextEndsEarly);
}

TEST(LayeredModelText, WritesItsLinesAndReadsBack) {
  LayeredModel model;
  model.layerCount = 3;
  model.layerDepths[1] = 3.5f, model.layerDepths[2] = 4.667324f, model.layerDepths[3] = 99999;
  model.layerResistivities[1] = 12.5f, model.layerResistivities[2] = 0.75f;
  model.layerResistivities[3] = 1.5e7f;
  const std::string text = LayeredModelText("NORTH VALLEY 12B", "METERS", model);
  // " 4.667324 " takes 10 characters, so 4 blanks fill its zone of 14. A value below 1 is written
  // without a zero before the point.
  EXPECT_EQ(text, std::string("NORTH VALLEY 12B\r\n") + "METERS\r\n" + " 3 \r\n" + " 3.5 " +
                      Blanks(9) + " 12.5 \r\n" + " 4.667324 " + Blanks(4) + " .75 \r\n" +
                      " 99999 " + Blanks(7) + " 1.5E+07 \r\n");
  LayeredModel read;
  const LayeredModelFileHeader h = ReadLayeredModelText(text, read);
  EXPECT_EQ(h.title, "NORTH VALLEY 12B");
  EXPECT_EQ(h.unit, "METERS");
  EXPECT_EQ(h.layerCountInFile, 3);
  ASSERT_EQ(read.layerCount, 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(read.layerDepths[i], model.layerDepths[i]);
    EXPECT_EQ(read.layerResistivities[i], model.layerResistivities[i]);
  }
}

TEST(LayeredModelText, CountIsHeldToTheArraysAndShortTextsFail) {
  // PointLine gives no line end, so the loop adds it. The header still reports the 50 layers of
  // the file although the model is held to 45.
  std::string text = "T\r\nFEET\r\n 50 \r\n";
  for (int i = 1; i <= 50; ++i) text += PointLine(static_cast<float>(i), 10) + "\r\n";
  LayeredModel model;
  EXPECT_EQ(ReadLayeredModelText(text, model).layerCountInFile, 50);
  EXPECT_EQ(model.layerCount, 45);
  EXPECT_EQ(model.layerDepths[45], 45.0f);

  LayeredModelAsRead wide;  // MORDAX's record takes up to 90 as written
  ReadLayeredModelText(text, wide);
  EXPECT_EQ(wide.layerCount, 50);

  // A negative count is no failure; it reads as a model without layers.
  ReadLayeredModelText("T\r\nFEET\r\n-3\r\n", model);
  EXPECT_EQ(model.layerCount, 0);

  // The text below promises three layers and ends after two. The 9 shows whether the failed read
  // touched the model.
  model.layerCount = 9;
  EXPECT_EQ(
      FailureOf([&] { ReadLayeredModelText("T\r\nFEET\r\n 3 \r\n 1 10\r\n 99999 20\r\n", model); }),
      keltra::EngineFailure::kTextEndsEarly);
  EXPECT_EQ(model.layerCount, 9);
}

}  // namespace
}  // namespace keltra
