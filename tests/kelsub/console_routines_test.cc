/*
 * Runs the console routines against a scripted machine: a test queues keys or sets the clock,
 * calls a routine, then looks at the cells, colours, cursor, beeps and keys left over. Rows and
 * columns count from 1 on a screen of 25 by 80. A Cell holds the character, its foreground and its
 * background; 7 on 1 is the normal pair and 0 on 7 the highlighted one. Many tests call TextScreen
 * first, which sets that normal pair.
 */
#include "kelsub/console_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/error.h"
#include "platform/scripted/scripted_machine.h"

namespace kelsub {
namespace {

using platform::ScriptedMachine;

TEST(TextScreen, LeavesTextModeBlueAndTheCursorHome) {
  ScriptedMachine m;
  m.console().setMode(platform::DisplayMode::kEga);
  m.console().locate(12, 40);
  TextScreen(m.console());
  EXPECT_EQ(m.screen().mode(), platform::DisplayMode::kText);
  // The last corner is checked because it shows that the clearing reached the whole screen in the
  // new colours.
  EXPECT_EQ(m.cell(25, 80), (platform::Cell{' ', 7, 1}));
  EXPECT_EQ(m.console().row(), 1);
  EXPECT_EQ(m.console().column(), 1);
  EXPECT_EQ(m.console().foreground(), 7);
  EXPECT_EQ(m.console().background(), 1);
}

TEST(PrintCentred, ColumnIsHalfToEvenAndTextIsHighlighted) {
  struct Case {
    int length;
    int column;
  };
  // The column is (80 - length) / 2 with halves going to the even number, and at least 1. Length
  // 27 gives 26.5 and so 26, length 13 gives 33.5 and so 34; 79 gives 0.5, which rounds to 0 and
  // is raised to 1.
  const Case cases[] = {{27, 26}, {13, 34}, {20, 30}, {40, 20}, {11, 34}, {1, 40},
                        {80, 1},  {79, 1},  {78, 1},  {77, 2},  {90, 1}};
  for (const Case& c : cases) {
    ScriptedMachine m;
    TextScreen(m.console());
    std::string text(static_cast<std::size_t>(c.length), 'x');
    PrintCentred(m.console(), 3, text);
    std::string row = m.row(3);
    EXPECT_EQ(static_cast<int>(row.find('x')) + 1, c.column) << c.length;
    EXPECT_EQ(m.cell(3, c.column), (platform::Cell{'x', 0, 7})) << c.length;
    // The normal pair is back afterwards.
    EXPECT_EQ(m.console().foreground(), 7);
    EXPECT_EQ(m.console().background(), 1);
  }
}

TEST(PrintHighlighted, LeavesTheCursorJustRightOfTheText) {
  ScriptedMachine m;
  TextScreen(m.console());
  m.console().locate(12, 21);
  PrintHighlighted(m.console(), " (A, B, C, etc.) ");
  // The text is 17 characters long and starts in column 21, so the cursor stands in 38. What is
  // printed next must be back in the normal pair.
  EXPECT_EQ(m.console().column(), 38);
  m.console().print("n");
  EXPECT_EQ(m.cell(12, 38), (platform::Cell{'n', 7, 1}));
}

TEST(ClearRow, BlanksColumnsOneTo79InTheColoursInForce) {
  ScriptedMachine m;
  TextScreen(m.console());
  m.console().locate(5, 1);
  m.console().print(std::string(80, '#'));
  // Changed after the row was filled, so that cleared cells and untouched ones differ in colour as
  // well as in character.
  m.console().setColours(0, 7);
  ClearRow(m.console(), 5);
  EXPECT_EQ(m.row(5), std::string(79, ' ') + "#");
  EXPECT_EQ(m.cell(5, 1), (platform::Cell{' ', 0, 7}));
  EXPECT_EQ(m.cell(5, 80), (platform::Cell{'#', 7, 1}));
}

TEST(ClearLowerRows, ClearsRows21To25InTheNormalPair) {
  ScriptedMachine m;
  TextScreen(m.console());
  for (int r = 20; r <= 25; ++r) {
    m.console().locate(r, 1);
    m.console().print(std::string(r == 25 ? 79 : 80, '#'));
  }
  // Sets the highlighted pair to show that ClearLowerRows, unlike ClearRow, doesn't use the
  // colours in force.
  m.console().setColours(0, 7);
  ClearLowerRows(m.console());
  EXPECT_EQ(m.row(20), std::string(80, '#'));
  for (int r = 21; r <= 25; ++r) {
    EXPECT_EQ(m.text(r, 1, 79), std::string(79, ' ')) << r;
    EXPECT_EQ(m.cell(r, 40), (platform::Cell{' ', 7, 1})) << r;
  }
  // Column 80 keeps its character, as the clearing stops at column 79.
  EXPECT_EQ(m.text(24, 80, 1), "#");
}

TEST(PressAnyKey, BlanksColumnsOneTo78ThenWaitsForOneKey) {
  ScriptedMachine m;
  TextScreen(m.console());
  m.console().locate(25, 1);
  m.console().print(std::string(80, '#'));
  m.key(platform::key::kF1).keys("x");
  PressAnyKey(m.console());
  EXPECT_EQ(m.keysLeft(), 1u);  // the extended key was one key
  // The prompt's 27 characters start in column 26, where PrintCentred puts that length. Blanking
  // ends at column 78, one short of ClearRow, so two marks survive.
  EXPECT_EQ(m.row(25),
            std::string(25, ' ') + " Press Any Key to Continue " + std::string(26, ' ') + "##");
  EXPECT_EQ(m.cell(25, 26).bg, 7);
}

TEST(PressAnyKey, EveryKeyOfTheKeyboardCountsAndACharacterItLacksBeeps) {
  for (const std::string& key : {platform::key::extended(133), platform::key::extended(15),
                                 platform::key::extended(119), std::string("\x13")}) {
    ScriptedMachine m;
    m.key(key).keys("x");
    PressAnyKey(m.console());
    EXPECT_EQ(m.keysLeft(), 1u);
    EXPECT_EQ(m.beeps(), 0);
  }
  ScriptedMachine m;
  // A refused character is used up with a beep and the wait goes on: x ends it and y stays in the
  // queue.
  m.key("\u00e9").keys("xy");
  PressAnyKey(m.console());
  EXPECT_EQ(m.keysLeft(), 1u);  // the refused character, then x
  EXPECT_EQ(m.beeps(), 1);
}

TEST(ReadLetterKey, ReturnsLettersAsCapitalsAndEscEnterUnchanged) {
  struct Case {
    std::string key;
    std::string result;
  };
  const Case cases[] = {{"y", "Y"}, {"Y", "Y"},       {"a", "A"},
                        {"z", "Z"}, {"\x1b", "\x1b"}, {"\r", "\r"}};
  for (const Case& c : cases) {
    ScriptedMachine m;
    m.key(c.key);
    EXPECT_EQ(ReadLetterKey(m.console()), c.result);
    EXPECT_EQ(m.beeps(), 0);
  }
}

TEST(ReadLetterKey, BeepsForEveryOtherKey) {
  // "@" and "[" are the ASCII neighbours of A and Z, "`" and "{" those of a and z, so a range
  // check that is off by one shows up here.
  const std::string refused[] = {"7", " ", "[", "@", "`", "{", platform::key::kF1,
                                 platform::key::kUp, platform::key::kLeft, "\x01", "\xc4",
                                 // F11, F12, Shift-Tab, Ctrl-Up, a sequence nobody knows
                                 platform::key::extended(133), platform::key::extended(134),
                                 platform::key::extended(15), platform::key::extended(141),
                                 platform::key::extended(255), "\x13", "\u00e9"};
  for (const std::string& key : refused) {
    ScriptedMachine m;
    m.key(key).keys("q");
    EXPECT_EQ(ReadLetterKey(m.console()), "Q");
    // Prints the last byte as a number, since many of these keys have no visible form.
    EXPECT_EQ(m.beeps(), 1) << static_cast<int>(static_cast<unsigned char>(key.back()));
  }
}

TEST(ChooseNumber, RefusesWithABeepAndShowsThePromptAgain) {
  ScriptedMachine m;
  TextScreen(m.console());
  // With four choices 0, 5, Enter, x and F1 are refused, which makes the five beeps; 3 is then
  // taken.
  m.keys("05\rx").key(platform::key::kF1).keys("3");
  ClearRow(m.console(), 25);
  EXPECT_EQ(ChooseNumber(m.console(), 4), 3);
  EXPECT_EQ(m.beeps(), 5);
  // The 33 characters fill columns 26 to 58. This start is fixed, not centred: centring would give
  // column 24.
  EXPECT_EQ(m.text(25, 26, 33), " Please Press Appropriate Number ");
  EXPECT_EQ(m.cell(25, 26).bg, 7);
  EXPECT_EQ(m.cell(25, 59).bg, 1);  // ends in column 58
}

TEST(ChooseNumber, AcceptsEachNumberUpToTheCount) {
  for (int count : {3, 4, 6}) {
    for (int choice = 1; choice <= 9; ++choice) {
      ScriptedMachine m;
      // The extra "1" is the way out when the choice is above the count: one beep, then 1 is
      // returned.
      m.keys(std::to_string(choice)).keys("1");
      EXPECT_EQ(ChooseNumber(m.console(), static_cast<std::int16_t>(count)),
                choice <= count ? choice : 1);
      EXPECT_EQ(m.beeps(), choice <= count ? 0 : 1);
    }
  }
}

TEST(AskYesNo, TakesOnlyYNAndEsc) {
  struct Case {
    std::string keys;
    Answer answer;
    int beeps;
  };
  // Enter is refused here although ReadLetterKey lets it through, so "\rq7n" beeps three times
  // before n answers.
  const Case cases[] = {{"y", Answer::kYes, 0},
                        {"n", Answer::kNo, 0},
                        {"\x1b", Answer::kEsc, 0},
                        {"\rq7n", Answer::kNo, 3},
                        {"x Y", Answer::kYes, 2}};
  for (const Case& c : cases) {
    ScriptedMachine m;
    m.keys(c.keys);
    EXPECT_EQ(AskYesNo(m.console()), c.answer) << c.keys;
    EXPECT_EQ(m.beeps(), c.beeps) << c.keys;
  }
}

TEST(Delay, WaitsAtLeastTheTimeGivenAcrossMidnightToo) {
  struct Case {
    double start;
    float seconds;
  };
  // The clock starts again at 0 after 86400 seconds, so 86399.5 plus 2 crosses midnight. The
  // 90000-second wait is longer than a day: a difference between two clock readings never gets
  // that large, so the elapsed time has to be added up along the way.
  const Case cases[] = {
      {12 * 3600.0, 2}, {86399.5, 2}, {86400 - 0.25, 0.5f}, {100, 0}, {50, 90000}};
  for (const Case& c : cases) {
    ScriptedMachine m;
    m.clock().set(c.start);
    Delay(m.clock(), c.seconds);
    EXPECT_GE(m.clock().slept(), c.seconds) << c.start;
    // The upper bound catches a wait that overshoots by a hundredth of a second or more.
    EXPECT_LT(m.clock().slept(), c.seconds + 0.01) << c.start;
  }
}

}  // namespace
}  // namespace kelsub
