#pragma once

#include <array>
#include <cstdint>

#include "platform/screen.h"

namespace platform {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

/// The 16 colours of the PC palette as the colour display shows them (index = platform::Colour).
inline constexpr std::array<Rgb, 16> kPcPalette{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

/// The colour a pixel or cell of palette index `index` shows in `mode`: the PC palette in text mode
/// and the 16-colour mode; black for 0 and white for anything else in the monochrome and two-colour
/// modes.
inline Rgb displayColour(DisplayMode mode, std::uint8_t index) {
  if (mode == DisplayMode::kMono || mode == DisplayMode::kCga)
    return index == 0 ? Rgb{0, 0, 0} : Rgb{0xFF, 0xFF, 0xFF};
  return kPcPalette[index & 15];
}

}  // namespace platform
