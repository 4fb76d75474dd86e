#include <curses.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/error.h"
#include "platform/scripted/scripted_machine.h"
#include "platform/terminal/cell_frame.h"
#include "platform/terminal/host_devices.h"
#include "platform/terminal/pixel_graphics.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(CellFrame, TextModeShowsCharactersInTheirColours) {
  ScriptedMachine m;
  Console& c = m.console();
  c.setColours(kBlack, kWhite);
  c.locate(2, 5);
  c.print(std::string("A\xC4\x01", 3));
  CellFrame frame = ComposeCells(m.screen());
  const TerminalCell* row2 = &frame[kColumns + 4];
  EXPECT_EQ(row2[0], (TerminalCell{U'A', kBlack, kWhite}));
  EXPECT_EQ(row2[1].ch, U'\u2500');  // box-drawing line of the PC character set
  EXPECT_EQ(row2[2].ch, U'\u263A');
  EXPECT_EQ(frame[0], (TerminalCell{U' ', kWhite, kBlack}));
}

TEST(CellFrame, GraphicsBecomeBrailleWithTheTextLayerOnTop) {
  ScriptedMachine m;
  Console& c = m.console();
  c.setMode(DisplayMode::kEga);
  Framebuffer& fb = c.screen().framebuffer();
  // Cell (3, 2) spans x 8..15, y 28..41: its top-left dot and its bottom-right dot.
  fb.setPixel(8, 28, kYellow);
  fb.setPixel(15, 41, kYellow);
  // A whole cell filled in one colour is a blank in that colour.
  for (int y = 42; y < 56; ++y)
    for (int x = 0; x < 8; ++x) fb.setPixel(x, y, kBlue);
  fb.setPixel(17, 0, kLightRed);  // under the text of row 1
  c.locate(1, 3);
  c.print("Y");
  CellFrame frame = ComposeCells(m.screen());
  EXPECT_EQ(frame[2 * kColumns + 1], (TerminalCell{U'\u2881', kYellow, kBlack}));
  EXPECT_EQ(frame[3 * kColumns], (TerminalCell{U' ', kBlue, kBlue}));
  EXPECT_EQ(frame[2].ch, U'Y');
  EXPECT_EQ(frame[1].ch, U' ');  // row 1 column 2: nothing drawn

  // The two-colour modes show any colour as bright white.
  c.setMode(DisplayMode::kCga);
  c.screen().framebuffer().setPixel(0, 0, 1);
  frame = ComposeCells(m.screen());
  EXPECT_EQ(frame[0], (TerminalCell{U'\u2801', kBrightWhite, kBlack}));
}

// A point on a grid line is drawn over the line: its cell shows the point's dots alone, while the
// line's other cells keep their dots.
TEST(CellFrame, PointsStandOutOverTheGrid) {
  ScriptedMachine m;
  Console& c = m.console();
  c.setMode(DisplayMode::kEga);
  Framebuffer& fb = c.screen().framebuffer();
  fb.setViewport(200, 45, 630, 300);
  for (int y = 45; y <= 300; ++y) fb.setPixel(300, y, kBrightWhite);   // a decade line, x 300
  for (int x = 200; x <= 630; ++x) fb.setPixel(x, 154, kBrightWhite);  // and one at y 154
  // Cell (12, 38) spans x 296..303, y 154..167: both lines cross it, and the point's dot is the
  // third of its left column.
  for (int y = 161; y <= 163; ++y)
    for (int x = 297; x <= 299; ++x) fb.setPixel(x, y, kBrightWhite);
  CellFrame frame = ComposeCells(m.screen());
  EXPECT_EQ(frame[11 * kColumns + 37], (TerminalCell{U'\u2804', kBrightWhite, kBlack}));
  EXPECT_EQ(frame[13 * kColumns + 37], (TerminalCell{U'\u28B8', kBrightWhite, kBlack}));
  EXPECT_EQ(frame[11 * kColumns + 39], (TerminalCell{U'\u2809', kBrightWhite, kBlack}));
}

TEST(PixelGraphics, ChoiceFollowsSettingTerminalAndTmux) {
  const std::string kitty = "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c";
  const std::string sixel = "\x1b[?62;4;22c";
  const std::string plain = "\x1b[?62;22c";
  const std::string four = "\x1b[?64;14c";  // a 4 inside another parameter is no sixel
  struct Case {
    const char* setting;
    std::string reply;
    bool tmux;
    GraphicsOutput want;
  } cases[] = {
      {"", kitty, false, GraphicsOutput::kKitty},
      {"auto", sixel, false, GraphicsOutput::kSixel},
      {"", plain, false, GraphicsOutput::kCells},
      {"", four, false, GraphicsOutput::kCells},
      {"", "", false, GraphicsOutput::kCells},
      {"", sixel, true, GraphicsOutput::kCells},
      {"cells", kitty, false, GraphicsOutput::kCells},
      {"pixels", plain, false, GraphicsOutput::kSixel},
      {"pixels", kitty, true, GraphicsOutput::kKitty},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseGraphicsOutput(c.setting, c.reply, c.tmux), c.want) << c.setting << c.tmux;
  EXPECT_TRUE(GraphicsReplyComplete(kitty));
  EXPECT_FALSE(GraphicsReplyComplete("\x1b_Gi=31;OK\x1b\\\x1b[?62;4"));
}

TEST(PixelGraphics, SixelCarriesEveryPixelInItsBand) {
  IndexImage image{4, 7, std::vector<std::uint8_t>(28, 0)};
  image.index[0] = 14;          // x 0, y 0
  image.index[4 * 6 + 3] = 14;  // x 3, y 6: the second band
  std::string sixel = EncodeSixel(image);
  EXPECT_EQ(sixel.rfind("\x1bP", 0), 0u);
  EXPECT_NE(sixel.find("\"1;1;4;7"), std::string::npos);
  EXPECT_NE(sixel.find("#14;2;100;100;33"), std::string::npos);
  // Band 1: colour 0 has y 1..5 lit in column 0 (bits 62 -> '}') and all six in the others ('~').
  EXPECT_NE(sixel.find("#0}~~~$#14@-"), std::string::npos) << sixel;
  // Band 2: only y 6 (bit 1): colour 0 in columns 0..2, colour 14 in column 3.
  EXPECT_NE(sixel.find("#0@@@$#14???@-"), std::string::npos) << sixel;
}

TEST(PixelGraphics, KittySendsThePictureInChunks) {
  std::string png(5000, 'x');
  std::string out = EncodeKitty(png, 80, 25);
  EXPECT_EQ(out.rfind("\x1b_Ga=T,f=100,q=2,C=1,i=31,p=1,c=80,r=25,m=1;eHh4", 0), 0u);
  EXPECT_NE(out.find("\x1b_Gm=0;"), std::string::npos);
  std::size_t chunks = 0;
  for (std::size_t p = out.find("\x1b_G"); p != std::string::npos; p = out.find("\x1b_G", p + 1))
    ++chunks;
  EXPECT_EQ(chunks, 2u);  // 6668 base64 characters in chunks of 4096
}

TEST(FilePrinter, AppendsLinesAndDumpsNumberedPictures) {
  ScriptedMachine m;
  fs::path file = m.root() / "out" / "list.txt";
  fs::create_directories(file.parent_path());
  ScriptedMachine::writeHostFile(file, "earlier\n");
  ScriptedMachine::writeHostFile(file.parent_path() / "list-0001.png", "kept");
  FilePrinter printer(file);
  printer.printLine("  SOUNDING 1");
  m.console().setMode(DisplayMode::kEga);
  printer.printScreen(m.screen());
  printer.printScreen(m.screen());
  EXPECT_EQ(ScriptedMachine::readHostFile(file),
            "earlier\n  SOUNDING 1\n[screen dump: list-0002.png]\n[screen dump: list-0003.png]\n");
  EXPECT_EQ(ScriptedMachine::readHostFile(file.parent_path() / "list-0001.png"), "kept");
  EXPECT_EQ(ScriptedMachine::readHostFile(file.parent_path() / "list-0002.png").substr(1, 3),
            "PNG");
}

TEST(FilePrinter, FaultsCarryPrinterCodes) {
  ScriptedMachine m;
  struct Case {
    fs::path file;
    int code;
  } cases[] = {
      {m.root() / "missing" / "printer.txt", errc::kDeviceFault},
      {m.root(), errc::kDeviceFault},  // a directory
      {"/dev/full", errc::kOutOfPaper},
  };
  for (const Case& c : cases) {
    FilePrinter printer(c.file);
    try {
      printer.printLine("x");
      ADD_FAILURE() << c.file;
    } catch (const MachineError& e) {
      EXPECT_EQ(e.code(), c.code) << c.file;
    }
  }
  FilePrinter dumps(m.root() / "missing" / "printer.txt");
  try {
    dumps.printScreen(m.screen());
    ADD_FAILURE();
  } catch (const MachineError& e) {
    EXPECT_EQ(e.code(), errc::kDeviceFault);
  }
}

TEST(HostClock, SleepsAndTellsTheTimeOfDay) {
  HostClock clock;
  double t = clock.secondsSinceMidnight();
  EXPECT_GE(t, 0.0);
  EXPECT_LT(t, 86400.0);
  clock.sleep(-1);  // nothing to wait for
  clock.sleep(0.001);
}

}  // namespace
}  // namespace platform
