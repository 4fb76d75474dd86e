#include "survey/section/colour_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace survey {

namespace {

// Viridis at t = 0, 0.1, ..., 1; between them the colour is interpolated linearly, which stays
// within a few units of the full map.
constexpr Rgb kViridis[] = {
    {68, 1, 84},    {72, 36, 117},  {65, 68, 135},  {53, 95, 141},  {42, 120, 142}, {33, 145, 140},
    {34, 168, 132}, {68, 191, 112}, {122, 209, 81}, {189, 223, 38}, {253, 231, 37},
};
constexpr int kIntervals = 10;

}  // namespace

Rgb Viridis(double t) {
  if (!(t > 0)) t = 0;  // NaN too
  t = std::min(t, 1.0);
  const double scaled = t * kIntervals;
  const int i = std::min(static_cast<int>(scaled), kIntervals - 1);
  const double f = scaled - i;
  const Rgb a = kViridis[i], b = kViridis[i + 1];
  auto mix = [f](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(x + (y - x) * f));
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

std::string HexColour(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

}  // namespace survey
