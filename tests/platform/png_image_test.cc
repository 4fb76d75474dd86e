#include "platform/png_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include "platform/error.h"
#include "platform/palette.h"
#include "platform/scripted/scripted_machine.h"

namespace platform {
namespace {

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

Rgb at(const RgbImage& image, int x, int y) {
  std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
  return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

TEST(PngImage, GraphicsModesUseTheirPalettes) {
  struct Case {
    DisplayMode mode;
    int height;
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
    screen.framebuffer().setPixel(10, 20, 3);
    screen.framebuffer().setPixel(639, c.height - 1, 3);
    std::filesystem::path file = m.root() / "shot.png";
    WritePng(screen, file);
    RgbImage image = readPng(file);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, c.height);
    EXPECT_EQ(at(image, 10, 20), c.colourOf3);
    EXPECT_EQ(at(image, 639, c.height - 1), c.colourOf3);
    EXPECT_EQ(at(image, 11, 20), (Rgb{0, 0, 0}));
  }
}

TEST(PngImage, TextModeShowsCellsInTheirColours) {
  ScriptedMachine m;
  Console& c = m.console();
  c.setColours(kWhite, kBlue);
  c.clear();
  c.locate(2, 3);
  c.setColours(kYellow, kRed);
  c.print("#");
  RgbImage image = RenderScreen(m.screen());
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 350);
  EXPECT_EQ(at(image, 0, 0), kPcPalette[kBlue]);
  // Cell (2, 3) spans x 16..23, y 14..27: red background with some yellow ink.
  EXPECT_EQ(at(image, 16, 14), kPcPalette[kRed]);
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
  for (const Case& c : cases) {
    try {
      WritePng(m.screen(), c.path);
      ADD_FAILURE() << c.path;
    } catch (const MachineError& e) {
      EXPECT_EQ(e.code(), c.code) << c.path;
    }
  }
}

}  // namespace
}  // namespace platform
