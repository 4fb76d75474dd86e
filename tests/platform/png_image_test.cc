/*
 * Puts a scripted machine's screen into a known state, turns it into an RGB image and compares
 * single pixels with the palette. RenderAsShown and RenderScreen give the image in memory, while
 * WritePng and WritePngAsNewFile go through a file under the machine's root, which readPng decodes
 * with libpng. The graphics tests expect 640 x 480 whatever the screen's own height, and the text
 * test 640 x 350. The last two tests cover failed writes and names already taken.
 */
#include "platform/png_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/error.h"
#include "platform/palette.h"
#include "platform/scripted/scripted_machine.h"

namespace platform {
namespace {

// Gives an empty image when libpng can't read the file, so callers check the width before they
// look at pixels. The format is set between the two libpng calls because the buffer size and the
// decoding both depend on it; a row stride of 0 means rows without padding, as at() expects.
RgbImage readPng(const std::filesystem::path& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
  png.format = PNG_FORMAT_RGB;
  RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) return {};
  return image;
}

// Three bytes per pixel, row after row, with no bounds check: in a 640 x 480 image (639, 479)
// starts at byte (479 * 640 + 639) * 3 = 921597, the last pixel.
Rgb at(const RgbImage& image, int x, int y) {
  std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
  return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

TEST(PngImage, GraphicsModesUseTheirPalettesAtFourByThree) {
  struct Case {
    DisplayMode mode;
    int height;
    // The same pixel value 3 is a palette colour in EGA but plain white in the other two modes.
    Rgb colourOf3;
  } cases[] = {
      {DisplayMode::kEga, 350, kPcPalette[3]},
      {DisplayMode::kMono, 350, {255, 255, 255}},
      {DisplayMode::kCga, 200, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    ScriptedMachine m;
    Screen& screen = m.console().screen();
    screen.setMode(c.mode);
    screen.framebuffer().setPixel(10, 0, 3);
    // The last source row, 349 or 199, must land on image row 479, while x is not scaled at all.
    screen.framebuffer().setPixel(639, c.height - 1, 3);
    std::filesystem::path file = m.root() / "shot.png";
    WritePng(screen, file);
    RgbImage image = readPng(file);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    EXPECT_EQ(at(image, 10, 0), c.colourOf3);
    EXPECT_EQ(at(image, 639, 479), c.colourOf3);
    EXPECT_EQ(at(image, 11, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(at(image, 638, 479), (Rgb{0, 0, 0}));
  }
}

TEST(PngImage, EveryPixelRowIsStoredInOrderAndEvenly) {
  for (DisplayMode mode : {DisplayMode::kEga, DisplayMode::kCga}) {
    ScriptedMachine m;
    Screen& screen = m.console().screen();
    screen.setMode(mode);
    Framebuffer& fb = screen.framebuffer();
    // Neighbouring rows differ in colour, so the stored rows can be read back as source rows.
    auto colourOf = [&](int y) {
      // EGA cycles through 1 to 15, so row 14 has 15 and row 15 has 1 again; CGA alternates 0 and
      // 15.
      return static_cast<std::uint8_t>(mode == DisplayMode::kEga ? 1 + y % 15 : y % 2 * 15);
    };
    for (int y = 0; y < fb.height(); ++y)
      for (int x = 0; x < fb.width(); ++x) fb.setPixel(x, y, colourOf(y));
    RgbImage image = RenderAsShown(screen);
    ASSERT_EQ(image.height, 480);
    // Column 0 is cut into runs of equal colour, one run for each source row if none is lost or
    // merged.
    std::vector<int> runs;
    std::vector<Rgb> colours;
    for (int y = 0; y < image.height; ++y) {
      if (colours.empty() || !(at(image, 0, y) == colours.back())) {
        colours.push_back(at(image, 0, y));
        runs.push_back(0);
      }
      ++runs.back();
    }
    // Stops here on a mismatch, since the loop below indexes both vectors by source row.
    ASSERT_EQ(static_cast<int>(colours.size()), fb.height());
    for (int y = 0; y < fb.height(); ++y) {
      EXPECT_EQ(colours[static_cast<std::size_t>(y)], displayColour(mode, colourOf(y))) << y;
      int run = runs[static_cast<std::size_t>(y)];
      // 350 rows stretched to 480 are stored once or twice each, 200 rows two or three times.
      EXPECT_TRUE(run == 480 / fb.height() || run == 480 / fb.height() + 1) << y << ": " << run;
    }
  }
}

TEST(PngImage, ACircleOnTheScreenIsRoundInTheFile) {
  for (DisplayMode mode : {DisplayMode::kEga, DisplayMode::kCga}) {
    ScriptedMachine m;
    Screen& screen = m.console().screen();
    screen.setMode(mode);
    Framebuffer& fb = screen.framebuffer();
    fb.circle(320, 100, 60, 15);  // window still in pixels: 60 pixels across the x radius
    RgbImage image = RenderAsShown(screen);
    // The bounds start inside out, so the first white pixel sets all four; with no white pixel the
    // width comes out negative and the check fails.
    int left = image.width, right = -1, top = image.height, bottom = -1;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (at(image, x, y) == kPcPalette[15]) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    int across = right - left + 1, down = bottom - top + 1;
    // 60 pixels to each side of the centre column make 2 * 60 + 1 = 121.
    EXPECT_NEAR(across, 121, 1);
    // The height is looser because it grows in whole source rows, and one CGA row covers 2.4 image
    // rows on average.
    EXPECT_NEAR(down, across, 3) << "circle " << across << " x " << down;
  }
}

TEST(PngImage, TextModeShowsCellsInTheirColours) {
  ScriptedMachine m;
  Console& c = m.console();
  c.setColours(kWhite, kBlue);
  c.clear();
  c.locate(2, 3);
  // Set after the clear, so only the cell printed next is red and the rest of the screen stays
  // blue.
  c.setColours(kYellow, kRed);
  c.print("#");
  RgbImage image = RenderScreen(m.screen());
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 350);
  EXPECT_EQ(at(image, 0, 0), kPcPalette[kBlue]);
  // Cell (2, 3) spans x 16..23, y 14..27: red background with some yellow ink.
  EXPECT_EQ(at(image, 16, 14), kPcPalette[kRed]);
  // Any yellow pixel will do, which keeps the test independent of the glyph's exact shape.
  bool ink = false;
  for (int y = 14; y < 28; ++y)
    for (int x = 16; x < 24; ++x) ink = ink || at(image, x, y) == kPcPalette[kYellow];
  EXPECT_TRUE(ink);
}

TEST(PngImage, WriteFailuresCarryCodes) {
  ScriptedMachine m;
  struct Case {
    std::filesystem::path path;
    int code;
  } cases[] = {
      {m.root() / "missing" / "shot.png", errc::kDeviceIoError},
      {"/dev/full", errc::kDiskFull},
  };
  // The first path fails because its directory doesn't exist; /dev/full opens normally but refuses
  // the data with ENOSPC.
  for (const Case& c : cases) {
    try {
      WritePng(m.screen(), c.path);
      ADD_FAILURE() << c.path;
    } catch (const MachineError& e) {
      EXPECT_EQ(e.code(), c.code) << c.path;
    }
  }
}

TEST(PngImage, ANewFileIsCreatedExclusivelyAndNeverThroughALink) {
  ScriptedMachine m;
  namespace fs = std::filesystem;
  const fs::path dir = m.root();
  ScriptedMachine::writeHostFile(dir / "kept.txt", "kept");
  fs::create_symlink(dir / "kept.txt", dir / "to-file.png");
  // Opening this name for writing in the ordinary way would follow the link and create
  // nowhere.txt, which is checked for below.
  fs::create_symlink(dir / "nowhere.txt", dir / "dangling.png");
  ScriptedMachine::writeHostFile(dir / "there.png", "there");
  for (const char* taken : {"to-file.png", "dangling.png", "there.png"})
    EXPECT_FALSE(WritePngAsNewFile(m.screen(), dir / taken)) << taken;
  EXPECT_EQ(ScriptedMachine::readHostFile(dir / "kept.txt"), "kept");
  EXPECT_FALSE(fs::exists(dir / "nowhere.txt"));
  EXPECT_EQ(ScriptedMachine::readHostFile(dir / "there.png"), "there");
  EXPECT_TRUE(WritePngAsNewFile(m.screen(), dir / "new.png"));
  EXPECT_EQ(readPng(dir / "new.png").width, 640);
}

}  // namespace
}  // namespace platform
