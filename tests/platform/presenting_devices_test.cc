/*
 * Checks that slow work done through the machine's devices first shows what has been drawn, and
 * that the recording presenter keeps the right frames. Each test draws on a scripted machine's
 * console and then reads the frames its presenter recorded. Drawing alone records nothing; a frame
 * comes from a flush or from a device about to work.
 */
#include "platform/presenting_devices.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/error.h"
#include "platform/scripted/scripted_machine.h"

namespace platform {
namespace {

// Draws `marker` on row 12 without presenting it.
void Draw(Console& c, const std::string& marker) {
  // Starts at column 1 of a fixed row, so a new marker overwrites the one before it.
  c.locate(12, 1);
  c.print(marker);
}

// Every kind of work that can take time shows the screen as drawn before the work is done: the
// disk's operations (seen from inside them, through the fault hook), the printer and the pauses.
TEST(PresentingDevices, TheScreenIsShownBeforeEachKindOfWork) {
  // Each case gets its own machine, and its name becomes part of the marker looked for in the
  // frames.
  struct Case {
    const char* name;
    bool disk;  // seen from inside the operation too
    std::function<void(ScriptedMachine&)> work;
  };
  const Case cases[] = {
      {"read", true, [](ScriptedMachine& m) { m.files().readFile("C:DATA.FLD"); }},
      {"probe", true, [](ScriptedMachine& m) { m.files().probeFile("C:DATA.FLD"); }},
      {"write", true, [](ScriptedMachine& m) { m.files().writeFile("C:NEW.FLD", "x"); }},
      {"make directory", true, [](ScriptedMachine& m) { m.files().makeDirectory("C:\\AREA"); }},
      {"change directory", true, [](ScriptedMachine& m) { m.files().changeDirectory("C:\\OLD"); }},
      {"remove directory", true, [](ScriptedMachine& m) { m.files().removeDirectory("C:\\OLD"); }},
      {"list", true, [](ScriptedMachine& m) { m.files().list("C:\\*.FLD"); }},
      {"print line", false, [](ScriptedMachine& m) { m.machine().printer.printLine("line"); }},
      {"end listing", false, [](ScriptedMachine& m) { m.machine().printer.endListing(); }},
      {"print screen", false,
       [](ScriptedMachine& m) { m.machine().printer.printScreen(m.screen()); }},
      {"print-screen request", false,
       [](ScriptedMachine& m) { m.shell().printScreen(m.screen()); }},
      {"sleep", false, [](ScriptedMachine& m) { m.machine().clock.sleep(0.5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMachine m;
    // DATA.FLD serves the read, probe and list cases, OLD the change and remove cases.
    ScriptedMachine::writeHostFile(m.driveDirectory('C') / "DATA.FLD", "data");
    std::filesystem::create_directories(m.driveDirectory('C') / "OLD");
    bool seenInside = false;
    // Runs during the disk operation and looks at the latest frame at that moment. Looking only
    // after the call couldn't tell a frame shown before the work from one shown after it.
    m.files().setFaultHook([&](FileOperation, const std::filesystem::path&) {
      seenInside = !m.presenter().frames().empty() &&
                   m.presenter().frames().back().contains(std::string(" WORKING ON ") + c.name);
    });
    Draw(m.console(), std::string(" WORKING ON ") + c.name);
    // The marker must not have been shown yet, or the checks below would pass without the device
    // presenting anything.
    ASSERT_EQ(m.presenter().firstFrameWith(" WORKING ON "), -1);
    c.work(m);
    ASSERT_FALSE(m.presenter().frames().empty());
    EXPECT_TRUE(m.presenter().frames().back().contains(std::string(" WORKING ON ") + c.name));
    if (c.disk) {
      EXPECT_TRUE(seenInside) << "the frame came after the disk work";
    }
  }
}

TEST(PresentingDevices, PauseAndPrinterStillDoTheirWork) {
  ScriptedMachine m;
  m.machine().clock.sleep(1.5);
  // The pause is made through the machine's clock and read back from the scripted clock, which
  // shows that the call was passed on.
  EXPECT_DOUBLE_EQ(m.clock().slept(), 1.5);
  EXPECT_DOUBLE_EQ(m.machine().clock.secondsSinceMidnight(), m.clock().secondsSinceMidnight());
  m.machine().printer.printLine("one");
  ASSERT_EQ(m.printer().lines().size(), 1u);
  EXPECT_EQ(m.printer().lines()[0], "one");
  // The scripted printer's failure has to come out through the machine's printer as a
  // MachineError.
  m.printer().failWith(27);
  EXPECT_THROW(m.machine().printer.printLine("two"), MachineError);
}

// An unchanged screen shown again is no new frame; a change of text or of pixels alone is.
TEST(RecordingPresenter, RecordsEachChangedFrameInOrder) {
  ScriptedMachine m;
  Console& c = m.console();
  Draw(c, "FIRST");
  c.flush();
  // This repeat counts as a present but not as a frame, hence 3 presents and 2 frames below.
  c.flush();
  Draw(c, "SECOND");
  c.flush();
  ASSERT_EQ(m.presenter().frames().size(), 2u);
  EXPECT_EQ(m.presenter().presents(), 3);
  EXPECT_EQ(m.presenter().firstFrameWith("FIRST"), 0);
  EXPECT_EQ(m.presenter().firstFrameWith("SECOND"), 1);
  // The search starts at frame 1, where the six letters of SECOND have covered all five of FIRST.
  EXPECT_EQ(m.presenter().firstFrameWith("FIRST", 1), -1);
  EXPECT_EQ(m.presenter().frames()[1].row(12).substr(0, 6), "SECOND");

  c.setMode(DisplayMode::kEga);
  // The mode change gives frame 2 and the first line frame 3; the repeated line adds none, so the
  // total is 4.
  c.flush();
  Framebuffer& fb = c.screen().framebuffer();
  fb.line(0, 0, 100, 100, 14);
  c.flush();
  fb.line(0, 0, 100, 100, 14);  // the same pixels again change nothing
  c.flush();
  ASSERT_EQ(m.presenter().frames().size(), 4u);
  EXPECT_EQ(m.presenter().frames()[3].mode, DisplayMode::kEga);
}

TEST(RecordingPresenter, KeepsOnlyTheMostRecentFrames) {
  ScriptedMachine m;
  Console& c = m.console();
  // Five frames too many push out numbers 0 to 4, so FRAME 5 moves to index 0.
  const int count = static_cast<int>(RecordingPresenter::kKeptFrames) + 5;
  for (int i = 0; i < count; ++i) {
    // The closing blank keeps a search for "FRAME 4 " from matching a longer number such as 40.
    Draw(c, "FRAME " + std::to_string(i) + " ");
    c.flush();
  }
  ASSERT_EQ(m.presenter().frames().size(), RecordingPresenter::kKeptFrames);
  EXPECT_EQ(m.presenter().firstFrameWith("FRAME 4 "), -1);
  EXPECT_EQ(m.presenter().firstFrameWith("FRAME 5 "), 0);
  EXPECT_TRUE(m.presenter().frames().back().contains("FRAME " + std::to_string(count - 1) + " "));
}

}  // namespace
}  // namespace platform
