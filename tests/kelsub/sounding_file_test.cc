/*
 * Checks how sounding and layered-model files are named, written and read back on a scripted
 * machine's drive C. The name checks are pure string calls; the file checks share a fixture that
 * makes the directory first and then reaches the same files two ways. The code under test goes
 * through DOS paths and the machine's file service, while the helpers read and write the host
 * files directly, so an error made alike in writing and reading still shows in the bytes.
 */
#include "kelsub/sounding_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "platform/scripted/scripted_machine.h"

namespace kelsub {

using keltra::ReplaceExtension;

using keltra::LayeredModel;
using keltra::LayeredModelFileHeader;
using keltra::PointArray;
using keltra::SoundingFileHeader;
namespace {

// The texts themselves are the engine's (tests/engine/sounding_text_test.cc); here, what the
// drives add: names, the bytes on disk, and the failures as the programs' error numbers.

TEST(SoundingNames, BaseNameIsFourOfTheDirectoryAndFourOfTheNumber) {
  struct Case {
    const char* directory;
    const char* number;
    const char* kind;
    const char* name;
  };
  // Both parts are cut at four characters but never padded: "12345" gives 1234, while "AB" and "7"
  // give just AB7.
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

// Pads the first number of a line to 14 characters, its own blanks included, so that the second
// starts in column 15: " 5 " takes 3 + 11, " 4.667324 " takes 10 + 4.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

class SoundingFileTest : public ::testing::Test {
 protected:
  void SetUp() override { m.files().makeDirectory("C:\\NORTHVAL"); }
  std::string hostFile(const char* name) {
    return platform::ScriptedMachine::readHostFile(m.driveDirectory('C') / "NORTHVAL" / name);
  }
  void putHostFile(const char* name, std::string_view text) {
    platform::ScriptedMachine::writeHostFile(m.driveDirectory('C') / "NORTHVAL" / name, text);
  }
  // Returns 0 when nothing is thrown, so a missing failure shows up as a wrong code. Exceptions of
  // other types pass through and fail the test.
  static int errorCode(auto&& operation) {
    try {
      operation();
    } catch (const platform::MachineError& e) {
      return e.code();
    }
    return 0;
  }

  platform::ScriptedMachine m;
  // Points count from 1. The zero start matters where whole arrays are compared.
  PointArray a{}, rho{};
};

TEST_F(SoundingFileTest, FieldFileOfTheNorthValleyExample) {
  a[1] = 5, a[2] = 10, a[3] = 20;
  rho[1] = 12.5f, rho[2] = 98, rho[3] = 64.3f;
  WriteSoundingFile(m.files(), "C:\\NORTHVAL\\NORT12B.FLD", "NORTH VALLEY 12B", "FEET", a, rho, 3);
  EXPECT_EQ(hostFile("NORT12B.FLD"), std::string("NORTH VALLEY 12B\r\n") + "FEET\r\n" + " 5 " +
                                         Blanks(11) + " 12.5 \r\n" + " 10 " + Blanks(10) +
                                         " 98 \r\n" + " 20 " + Blanks(10) + " 64.3 \r\n");
  PointArray a2{}, rho2{};
  const SoundingFileHeader h = ReadSoundingFile(m.files(), "C:\\NORTHVAL\\NORT12B.FLD", a2, rho2);
  EXPECT_EQ(h.title, "NORTH VALLEY 12B");
  EXPECT_EQ(h.unit, "FEET");
  ASSERT_EQ(h.pointCount, 3);
  // Compares every element, so the read must also leave those beyond point 3 at zero.
  EXPECT_EQ(a2, a);
  EXPECT_EQ(rho2, rho);
}

TEST_F(SoundingFileTest, FileEndingInsideAPointIsInputPastEnd) {
  putHostFile("ODD.FLD", "T\r\nFEET\r\n 1  10\r\n 2\r\n");
  // A marker: the file's first point is complete and has spacing 1, so storing points as they are
  // read would overwrite the 7.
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
  // The values cover the number forms in the file: a fraction loses its leading zero (.75) and
  // 1.5e7 takes an exponent.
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
    // Exact equality is meant: the digits written must give back the same float.
    EXPECT_EQ(read.layerDepths[i], model.layerDepths[i]);
    EXPECT_EQ(read.layerResistivities[i], model.layerResistivities[i]);
  }
}

}  // namespace
}  // namespace kelsub
