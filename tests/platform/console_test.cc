#include "platform/console.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/scripted/scripted_machine.h"

namespace platform {
namespace {

TEST(Console, PrintWrapsAndLineEndScrollsAtTheBottom) {
  ScriptedMachine m;
  Console& c = m.console();
  c.setColours(kWhite, kBlue);
  c.clear();
  c.locate(1, 79);
  c.print("abc");
  EXPECT_EQ(m.text(1, 79, 2), "ab");
  EXPECT_EQ(m.text(2, 1, 1), "c");
  c.locate(25, 1);
  c.printLine("bottom");
  EXPECT_EQ(m.text(24, 1, 6), "bottom");
  EXPECT_EQ(c.row(), 25);
  EXPECT_EQ(m.text(1, 1, 1), "c");  // row 2 moved up to row 1
}

TEST(Console, FillingColumn80OfRow25DoesNotScroll) {
  ScriptedMachine m;
  Console& c = m.console();
  c.locate(1, 1);
  c.print("top");
  c.locate(25, 1);
  c.print(std::string(80, 'x'));
  EXPECT_EQ(m.text(1, 1, 3), "top");
  EXPECT_EQ(m.row(25), std::string(80, 'x'));
}

TEST(Console, ReadLineEchoesEditsAndStopsAtTheRowEnd) {
  ScriptedMachine m;
  Console& c = m.console();
  m.keys("12x").key(key::kBackspace).line("5");
  EXPECT_EQ(c.readLine(10, 52), "125");
  EXPECT_EQ(m.text(10, 52, 4), "125 ");
  EXPECT_EQ(m.beeps(), 0);
  m.line(std::string(10, '9'));
  EXPECT_EQ(c.readLine(3, 75), "999999");
  EXPECT_EQ(m.beeps(), 4);
}

// Only Enter, Backspace, Esc and printable characters do something in a typed line; every other
// key, and an edit of an empty line, beeps and leaves the line as it was.
TEST(Console, ReadLineBeepsForEveryKeyItDoesNotTake) {
  struct Case {
    std::vector<std::string> keys;
    std::string typed;
    int beeps;
  };
  const Case cases[] = {
      {{key::kLeft, key::kHome, key::kF1, key::kDel, key::kUp, key::extended(15), "\x01"}, "", 7},
      {{"1", "0", "\t", "2", "0"}, "10 20", 0},  // a pasted row keeps its gap
      {{key::kBackspace}, "", 1},
      {{"\x7f"}, "", 1},
      {{key::kEsc}, "", 1},
      {{"4", "2", key::kEsc, key::kEsc, "7"}, "7", 1},  // Esc clears, then has nothing to clear
      {{"4", key::kBackspace, key::kBackspace}, "", 1},
  };
  for (const Case& test : cases) {
    ScriptedMachine m;
    for (const std::string& k : test.keys) m.key(k);
    m.keys("\r");
    EXPECT_EQ(m.console().readLine(10, 52), test.typed);
    EXPECT_EQ(m.beeps(), test.beeps) << test.keys.size() << " keys, typed \"" << test.typed << '"';
    EXPECT_EQ(m.text(10, 52, 3), (test.typed + "   ").substr(0, 3));
  }
}

// The machine's keyboard has no characters beyond ASCII: each is refused with a beep as it is
// typed, and the line holds what was accepted.
TEST(Console, CharactersBeyondAsciiAreRefusedWithABeep) {
  ScriptedMachine m;
  Console& c = m.console();
  m.line("Z\u00fcrich 1");
  EXPECT_EQ(c.readLine(10, 52), "Zrich 1");
  EXPECT_EQ(m.text(10, 52, 8), "Zrich 1 ");
  EXPECT_EQ(m.beeps(), 1);
  m.line("\u00fc\u00df\u00e9");
  EXPECT_EQ(c.readLine(12, 52), "");
  EXPECT_EQ(m.beeps(), 4);
  m.key("\u20ac").key("\xff").keys("x");
  EXPECT_EQ(c.waitKey(), "x");
  EXPECT_EQ(m.beeps(), 6);
  m.key("\u00e9").keys("y");
  EXPECT_EQ(c.inkey(), "y");
  EXPECT_EQ(m.beeps(), 7);
}

TEST(Console, MissingGraphicsModeIsIllegalFunctionCall) {
  ScriptedMachine m;
  m.setDisplay("C");
  try {
    m.console().setMode(DisplayMode::kEga);
    FAIL() << "EGA switch should fail on a CGA display";
  } catch (const MachineError& e) {
    EXPECT_EQ(e.code(), errc::kIllegalFunctionCall);
  }
  m.console().setMode(DisplayMode::kCga);
  EXPECT_EQ(m.screen().framebuffer().height(), 200);
}

TEST(Console, ExhaustedScriptNamesTheScreen) {
  ScriptedMachine m;
  m.console().setScreenName("MainMenu");
  try {
    m.console().waitKey();
    FAIL();
  } catch (const ScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("MainMenu"), std::string::npos);
  }
}

}  // namespace
}  // namespace platform
