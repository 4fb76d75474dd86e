#include "kelsub/sounding_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "platform/scripted/scripted_machine.h"

namespace kelsub {
namespace {

TEST(SoundingNames, BaseNameIsFourOfTheDirectoryAndFourOfTheNumber) {
  struct Case {
    const char* directory;
    const char* number;
    const char* kind;
    const char* name;
  };
  const Case cases[] = {
      {"NORTHVAL", "12B", "FLD", "NORT12B.FLD"},
      {"NORTHVAL", "12345", "DGT", "NORT1234.DGT"},  // the title keeps the whole number
      {"AB", "7", "FLD", "AB7.FLD"},
      {"NORTHVAL", "", "FLD", "NORT.FLD"},  // typed without a number
  };
  for (const Case& c : cases) EXPECT_EQ(ComposeFileName(c.directory, c.number, c.kind), c.name);
  EXPECT_EQ(ReplaceExtension("NORT12B.FLD", "DGT"), "NORT12B.DGT");
  EXPECT_EQ(ReplaceExtension("NORT12B.DGT", "LYR"), "NORT12B.LYR");
  EXPECT_EQ(ReplaceExtension("NORT", "LYR"), "NORT.LYR");
  EXPECT_EQ(SoundingPath("A:", "NORTHVAL", "NORT12B.FLD"), "A:\\NORTHVAL\\NORT12B.FLD");
}

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(PointLine, SecondNumberStartsAtTheNextPrintZone) {
  struct Case {
    float first;
    float second;
    std::string line;
  };
  const Case cases[] = {
      {5, 12.5f, " 5 " + Blanks(11) + " 12.5 "},
      {0.5f, -3, " .5 " + Blanks(10) + "-3 "},
      {1.23456e7f, 1, " 1.23456E+07 " + Blanks(1) + " 1 "},     // 13 characters: character 15
      {1.234567e7f, 1, " 1.234567E+07 " + Blanks(14) + " 1 "},  // 14 characters: character 29
      {-1.234567e7f, 2, "-1.234567E+07 " + Blanks(14) + " 2 "},
  };
  for (const Case& c : cases) EXPECT_EQ(PointLine(c.first, c.second), c.line) << c.first;
}

class SoundingFileTest : public ::testing::Test {
 protected:
  void SetUp() override { m.files().makeDirectory("C:\\NORTHVAL"); }
  std::string hostFile(const char* name) {
    return platform::ScriptedMachine::readHostFile(m.driveDirectory('C') / "NORTHVAL" / name);
  }
  void putHostFile(const char* name, std::string_view text) {
    platform::ScriptedMachine::writeHostFile(m.driveDirectory('C') / "NORTHVAL" / name, text);
  }
  static int errorCode(auto&& operation) {
    try {
      operation();
    } catch (const platform::MachineError& e) {
      return e.code();
    }
    return 0;
  }

  platform::ScriptedMachine m;
  PointArray a{}, rho{};
};

TEST_F(SoundingFileTest, FieldFileOfTheNorthValleyExample) {
  a[1] = 5, a[2] = 10, a[3] = 20;
  rho[1] = 12.5f, rho[2] = 98, rho[3] = 64.3f;
  WriteSoundingFile(m.files(), "C:\\NORTHVAL\\NORT12B.FLD", "NORTH VALLEY 12B", "FEET", a, rho, 3);
  EXPECT_EQ(hostFile("NORT12B.FLD"), std::string("NORTH VALLEY 12B\r\n") + "FEET\r\n" + " 5 " +
                                         Blanks(11) + " 12.5 \r\n" + " 10 " + Blanks(10) +
                                         " 98 \r\n" + " 20 " + Blanks(10) + " 64.3 \r\n");
}

TEST_F(SoundingFileTest, ValuesRoundTripIncludingSmallAndExponentForms) {
  const float values[] = {0.5f,  0.3048f,   0.0125f,   0.001f, 3.162278e-5f, 1e7f,   1.5e7f, 2.5e9f,
                          99999, 1.333521f, 12.34567f, 64.3f,  9999999,      -0.25f, 0};
  const int n = static_cast<int>(std::size(values));
  for (int i = 1; i <= n; ++i) a[i] = values[i - 1], rho[i] = values[n - i];
  const std::string title = "NORTH, VALLEY \"A\" 12";  // a comma and quotes
  WriteSoundingFile(m.files(), "C:\\NORTHVAL\\NORT12.DGT", title, "METERS", a, rho, n);
  PointArray a2{}, rho2{};
  SoundingFileHeader h = ReadSoundingFile(m.files(), "C:\\NORTHVAL\\NORT12.DGT", a2, rho2);
  EXPECT_EQ(h.title, title);
  EXPECT_EQ(h.unit, "METERS");
  ASSERT_EQ(h.pointCount, n);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(a2[i], a[i]) << i;
    EXPECT_EQ(rho2[i], rho[i]) << i;
  }
}

TEST_F(SoundingFileTest, FortyFivePointsWriteFortySevenLinesAndMoreLoadAsFortyFive) {
  for (int i = 1; i <= kMaxPoints; ++i)
    a[i] = static_cast<float>(i), rho[i] = 100.0f + static_cast<float>(i);
  WriteSoundingFile(m.files(), "C:\\NORTHVAL\\BIG.FLD", "T", "FEET", a, rho, kMaxPoints);
  std::string text = hostFile("BIG.FLD");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 47);
  putHostFile("BIG.FLD", text + " 46  146\r\n 47 147\r\n");
  PointArray a2{}, rho2{};
  SoundingFileHeader h = ReadSoundingFile(m.files(), "C:\\NORTHVAL\\BIG.FLD", a2, rho2);
  EXPECT_EQ(h.pointCount, 45);
  EXPECT_EQ(a2[45], 45.0f);
  EXPECT_EQ(rho2[45], 145.0f);
}

TEST_F(SoundingFileTest, ReaderTakesItemsNotLines) {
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
      {"T\r\nFEET\r\n 1 10\r\n\x1a", 1, 1, 10},             // DOS end-of-file mark
      {"  T  \r\n FEET \r\n 1 10\r\n", 1, 1, 10},           // blanks around the texts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    putHostFile("X.FLD", c.text);
    PointArray a2{}, rho2{};
    SoundingFileHeader h = ReadSoundingFile(m.files(), "C:\\NORTHVAL\\X.FLD", a2, rho2);
    EXPECT_EQ(h.title, "T") << c.text;
    EXPECT_EQ(h.unit, "FEET") << c.text;
    EXPECT_EQ(h.pointCount, c.count) << c.text;
    EXPECT_EQ(a2[h.pointCount], c.lastA) << c.text;
    EXPECT_EQ(rho2[h.pointCount], c.lastRho) << c.text;
  }
}

TEST_F(SoundingFileTest, FileEndingInsideAPointIsInputPastEnd) {
  putHostFile("ODD.FLD", "T\r\nFEET\r\n 1  10\r\n 2\r\n");
  a[1] = 7;
  EXPECT_EQ(errorCode([&] { ReadSoundingFile(m.files(), "C:\\NORTHVAL\\ODD.FLD", a, rho); }),
            platform::errc::kInputPastEnd);
  EXPECT_EQ(a[1], 7.0f);  // nothing half-read is left behind
  putHostFile("EMPTY.FLD", "");
  EXPECT_EQ(errorCode([&] { ReadSoundingFile(m.files(), "C:\\NORTHVAL\\EMPTY.FLD", a, rho); }),
            platform::errc::kInputPastEnd);
  EXPECT_EQ(errorCode([&] { ReadSoundingFile(m.files(), "C:\\NORTHVAL\\NONE.FLD", a, rho); }),
            platform::errc::kFileNotFound);
}

TEST_F(SoundingFileTest, LayeredModelFileWritesAndReadsBack) {
  LayeredModel model;
  model.layerCount = 3;
  model.layerDepths[1] = 3.5f, model.layerDepths[2] = 4.667324f, model.layerDepths[3] = 99999;
  model.layerResistivities[1] = 12.5f, model.layerResistivities[2] = 0.75f;
  model.layerResistivities[3] = 1.5e7f;
  WriteLayeredModelFile(m.files(), "C:\\NORTHVAL\\NORT12B.LYR", "NORTH VALLEY 12B", "METERS",
                        model);
  EXPECT_EQ(hostFile("NORT12B.LYR"), std::string("NORTH VALLEY 12B\r\n") + "METERS\r\n" +
                                         " 3 \r\n" + " 3.5 " + Blanks(9) + " 12.5 \r\n" +
                                         " 4.667324 " + Blanks(4) + " .75 \r\n" + " 99999 " +
                                         Blanks(7) + " 1.5E+07 \r\n");
  LayeredModel read;
  LayeredModelFileHeader h = ReadLayeredModelFile(m.files(), "C:\\NORTHVAL\\NORT12B.LYR", read);
  EXPECT_EQ(h.title, "NORTH VALLEY 12B");
  EXPECT_EQ(h.unit, "METERS");
  ASSERT_EQ(read.layerCount, 3);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(read.layerDepths[i], model.layerDepths[i]);
    EXPECT_EQ(read.layerResistivities[i], model.layerResistivities[i]);
  }
}

TEST_F(SoundingFileTest, LayeredModelCountIsHeldToTheArraysAndShortFilesFail) {
  std::string text = "T\r\nFEET\r\n 50 \r\n";
  for (int i = 1; i <= 50; ++i) text += PointLine(static_cast<float>(i), 10) + "\r\n";
  putHostFile("BIG.LYR", text);
  LayeredModel model;
  ReadLayeredModelFile(m.files(), "C:\\NORTHVAL\\BIG.LYR", model);
  EXPECT_EQ(model.layerCount, 45);
  EXPECT_EQ(model.layerDepths[45], 45.0f);

  putHostFile("NEG.LYR", "T\r\nFEET\r\n-3\r\n");
  ReadLayeredModelFile(m.files(), "C:\\NORTHVAL\\NEG.LYR", model);
  EXPECT_EQ(model.layerCount, 0);

  putHostFile("SHORT.LYR", "T\r\nFEET\r\n 3 \r\n 1 10\r\n 99999 20\r\n");
  model.layerCount = 9;
  EXPECT_EQ(errorCode([&] { ReadLayeredModelFile(m.files(), "C:\\NORTHVAL\\SHORT.LYR", model); }),
            platform::errc::kInputPastEnd);
  EXPECT_EQ(model.layerCount, 9);
}

}  // namespace
}  // namespace kelsub
