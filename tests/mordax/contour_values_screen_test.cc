/*
 * Runs LoadContourValues on a scripted machine whose drive C holds at most one prepared contour
 * file. Each test queues the keystrokes first, makes the call, then reads the values and the
 * screen, because the call consumes its keys from that queue. A usable file replaces the presets
 * silently, a file out of order is cut short with a message, and a missing or useless one gives
 * the presets with a message. The last test checks how ContourFileErrorHandler sorts error codes
 * into these outcomes.
 */
#include "mordax/contour_values_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/scripted/scripted_machine.h"

namespace mordax {

using keltra::ContourValues;
namespace {

// Values are stored from index 1, so a count of 2 means values[1] and values[2]; slot 0 is
// skipped.
std::vector<float> Held(const ContourValues& contours) {
  return {contours.values.begin() + 1, contours.values.begin() + 1 + contours.count};
}

std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

struct FileCase {
  const char* name;
  const char* contents;  // nullptr: no file at all
  std::vector<float> values;
  const char* row15;  // message rows; "" when nothing is shown
  const char* row17;
  int keyPresses;
};

TEST(LoadContourValues, FileCases) {
  std::string forty;
  std::vector<float> first35;
  // Forty numbers, with a line end after every seventh and commas elsewhere. The loader must take
  // both separators and stop at 35 values, and the surplus 36 to 40 brings no message.
  for (int i = 1; i <= 40; ++i) {
    forty += std::to_string(i) + (i % 7 ? "," : "\r\n");
    if (i <= 35) first35.push_back(static_cast<float>(i));
  }
  const std::vector<float> presets = {1,   1.5, 2,    3,    4.5,  7,    10,   15,
                                      20,  30,  45,   70,   100,  150,  200,  300,
                                      450, 700, 1000, 1500, 2000, 3000, 4500, 7000};
  // One byte over the read limit. It is all digits, so its size is what makes it yield the
  // presets.
  const std::string huge(platform::FileSystem::kMaxReadBytes + 1, '5');
  // In the second case 20 falls below 30, so reading ends there and 100 is not taken although it
  // exceeds 30. Equal neighbours, as in 10, 10, 20, are in order.
  const FileCase cases[] = {
      {"contval.dat", nullptr, presets, " FILE OF CONTOUR VALUES NOT FOUND ",
       " PRESET VALUES WILL BE USED ", 1},
      {"contval.dat",
       "10\r\n30\r\n20\r\n100\r\n",
       {10, 30},
       "ERROR VALUE OUT OF ORDER",
       " USING THE FIRST  2 VALUES ",
       1},
      {"contval.dat", "10, 10, 20\n", {10, 10, 20}, "", "", 0},
      {"contval.dat", forty.c_str(), first35, "", "", 0},
      // Nothing that can be contour values: the presets, saying so.
      {"contval.dat", "", presets, " contval.dat HOLDS NO CONTOUR VALUES ",
       " PRESET VALUES WILL BE USED ", 1},
      {"contval.dat", "\x93\x07\xfe 12\x81\xc4", presets, " contval.dat HOLDS NO CONTOUR VALUES ",
       " PRESET VALUES WILL BE USED ", 1},
      {"contval.dat", "resistivity ohm-m\r\n", presets, " contval.dat HOLDS NO CONTOUR VALUES ",
       " PRESET VALUES WILL BE USED ", 1},
      {"contval.dat", huge.c_str(), presets, " contval.dat HOLDS NO CONTOUR VALUES ",
       " PRESET VALUES WILL BE USED ", 1},
      {"CONTVAL.DAT", "5 50 500", {5, 50, 500}, "", "", 0},
      {"ContVal.Dat",
       "7000,1",
       {7000},
       "ERROR VALUE OUT OF ORDER",
       " USING THE FIRST  1 VALUES ",
       1},
  };
  for (const FileCase& c : cases) {
    platform::ScriptedMachine m;
    if (c.contents) m.writeHostFile(m.driveDirectory('C') / c.name, c.contents);
    for (int k = 0; k < c.keyPresses; ++k) m.keys(" ");
    ContourValues contours;
    ASSERT_TRUE(LoadContourValues(m.machine(), contours)) << c.name;
    EXPECT_EQ(Held(contours), c.values) << (c.contents ? c.contents : "(none)");
    // A message that failed to wait would leave its key in the queue.
    EXPECT_EQ(m.keysLeft(), 0u);
    EXPECT_NE(m.row(12).find(" LOADING CONTOUR VALUES "), std::string::npos);
    for (auto [r, wanted] : {std::pair{15, c.row15}, std::pair{17, c.row17}}) {
      if (*wanted) {
        EXPECT_NE(m.row(r).find(wanted), std::string::npos) << m.row(r);
      } else {
        // An empty expectation demands a blank row, so a stray message fails the case too.
        EXPECT_EQ(Trimmed(m.row(r)), "") << r;
      }
    }
    if (c.keyPresses) {
      EXPECT_NE(m.row(25).find(" Press Any Key to Continue "), std::string::npos);
    }
  }
}

TEST(LoadContourValues, MessagesAreCentredAndHighlighted) {
  platform::ScriptedMachine m;
  m.writeHostFile(m.driveDirectory('C') / "contval.dat", "10 30 20");
  m.keys(" ");
  ContourValues contours;
  ASSERT_TRUE(LoadContourValues(m.machine(), contours));
  // 27 characters start in column 26 (26.5 goes to the even neighbour).
  EXPECT_EQ(m.text(17, 26, 27), " USING THE FIRST  2 VALUES ");
  EXPECT_EQ(m.cell(17, 26).bg, platform::kWhite);
  // 24 characters leave 80 - 24 = 56 columns, so the text starts at 56 / 2 = 28 with no rounding.
  EXPECT_EQ(m.text(15, 28, 24), "ERROR VALUE OUT OF ORDER");
}

TEST(LoadContourValues, ADirectoryOfThatNameHoldsNoValues) {
  platform::ScriptedMachine m;
  // The name exists, so the answer is "holds no values" and not "not found".
  std::filesystem::create_directory(m.driveDirectory('C') / "contval.dat");
  m.keys(" ");
  ContourValues contours;
  ASSERT_TRUE(LoadContourValues(m.machine(), contours));
  EXPECT_EQ(contours.count, 24);
  EXPECT_NE(m.row(15).find(" contval.dat HOLDS NO CONTOUR VALUES "), std::string::npos) << m.dump();
}

TEST(ContourFileErrorHandler, OnlyAFailingDiskStopsTheProgram) {
  platform::ScriptedMachine m;
  EXPECT_EQ(ContourFileErrorHandler(m.console(), 53), ContourFileFailure::kMissing);
  EXPECT_EQ(ContourFileErrorHandler(m.console(), 52), ContourFileFailure::kMissing);
  EXPECT_EQ(ContourFileErrorHandler(m.console(), 70), ContourFileFailure::kNoValues);
  // Must stay ahead of the call with 57, which writes its error text to this same screen.
  EXPECT_EQ(m.row(1).substr(0, 10), std::string(10, ' '));  // nothing said for those
  EXPECT_EQ(ContourFileErrorHandler(m.console(), 57), ContourFileFailure::kStop);
  EXPECT_NE(m.dump().find("error  57 "), std::string::npos);
}

}  // namespace
}  // namespace mordax
