#include "kelsub/plot_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kelsub/console_routines.h"
#include "platform/error.h"
#include "platform/framebuffer.h"

namespace kelsub {

using keltra::kMaxPoints;
using keltra::Log10;
using keltra::PointArray;

namespace {

float PowerOfTen(float exponent) { return std::pow(10.0f, exponent); }

// The single-precision number nearest to 10^exponent, as the decade label must read: products
// of decades miss it (0.01f x 10 is not 0.1f, and a label of .09999999 follows).
float Decade(int exponent) {
  char text[16];
  std::snprintf(text, sizeof text, "1e%d", exponent);
  return std::strtof(text, nullptr);  // 0 or an infinity beyond the single-precision range
}

// The exponent of the decade that holds a positive value. An infinite value is held to an
// exponent whose decade is infinite too.
int DecadeOf(float value) {
  return static_cast<int>(std::clamp(std::floor(Log10(value)), -64.0f, 64.0f));
}

bool Plottable(float spacing, float resistivity) { return spacing > 0 && resistivity > 0; }

}  // namespace

void ChooseAxisDecades(XDecades& xDecades, YDecades& yDecades, const PointArray& spacings,
                       const PointArray& resistivities, int count) {
  count = std::clamp(count, 1, kMaxPoints);
  int first = 0, last = 0;
  for (int i = 1; i <= count; ++i)
    if (Plottable(spacings[i], resistivities[i])) {
      if (first == 0) first = i;
      last = i;
    }
  if (first == 0) {
    xDecades = {0, 1, 10, 100, 1000, 10000};
    yDecades = {0, 1, 10, 100, 1000};
    return;
  }

  int x1 = DecadeOf(spacings[first]);
  if (Decade(x1 + 3) > spacings[last]) --x1;  // the axis moves one decade to the left
  for (int k = 1; k <= 5; ++k) xDecades[k] = Decade(x1 + k - 1);

  float rmin = resistivities[first], rmax = resistivities[first];
  for (int i = first; i <= last; ++i) {
    if (!Plottable(spacings[i], resistivities[i])) continue;
    if (resistivities[i] < rmin) rmin = resistivities[i];
    if (resistivities[i] > rmax) rmax = resistivities[i];
  }
  float g = std::exp((std::log(rmin) + std::log(rmax)) / 2.0f);
  const int y1 = DecadeOf(g) - 1;  // the middle decade holds g
  for (int k = 1; k <= 4; ++k) yDecades[k] = Decade(y1 + k - 1);
}

void DrawLogGrid(platform::Framebuffer& fb, const XDecades& xDecades, const YDecades& yDecades) {
  const float xl = Log10(xDecades[1]), xr = Log10(xDecades[5]);
  const float yb = Log10(yDecades[1]), yt = Log10(yDecades[4]);
  const std::uint8_t colour = fb.foreground();
  fb.setWindow(xl, yb, xr, yt);

  for (int k = 1; k <= 5; ++k) {
    float e = xl + static_cast<float>(k - 1);
    fb.line(e, yb, e, yt, colour);
    for (int j = 2; j <= 9; ++j) {
      float x = Log10(static_cast<float>(j) * PowerOfTen(e));
      fb.line(x, yb, x, yb + 0.065f, colour);
      fb.line(x, yt - 0.065f, x, yt, colour);
    }
  }
  for (int k = 1; k <= 4; ++k) {
    float e = yb + static_cast<float>(k - 1);
    fb.line(xl, e, xr, e, colour);
    for (int j = 2; j <= 9; ++j) {
      float y = Log10(static_cast<float>(j) * PowerOfTen(e));
      fb.line(xl, y, xl + 0.05f, y, colour);
      fb.line(xr - 0.05f, y, xr, y, colour);
    }
  }
}

}  // namespace kelsub
