#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace platform {

/// A picture of the screen, three bytes (red, green, blue) per pixel, rows from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

/// What the screen shows as a picture: in a graphics mode the framebuffer in the mode's palette
/// (16 PC colours for E, black and white for M and C); in text mode the 25 x 80 cells drawn with
/// the 8 x 14 font on a 640 x 350 picture in the PC palette.
RgbImage RenderScreen(const Screen& screen);

/// The screen as its 4:3 monitor shows it: RenderScreen(screen) made 640 x 480, every row of the
/// 350 or 200 pixel rows repeated (one to three times) in order, so a circle is round in the file.
RgbImage RenderAsShown(const Screen& screen);

/// The picture encoded as a PNG file's bytes.
std::string EncodePng(const RgbImage& image);

/// Writes RenderAsShown(screen) as a PNG file. Throws MachineError 61 when the disk is full, 70
/// when writing is refused and 57 on any other failure.
void WritePng(const Screen& screen, const std::filesystem::path& path);
/// As WritePng, but only as a new file, created exclusively: when anything stands under that name
/// (a link included, which is not followed) nothing is written and the result is false.
bool WritePngAsNewFile(const Screen& screen, const std::filesystem::path& path);

}  // namespace platform
