#include "kelsub/plot_grid.h"

#include <algorithm>
#include <cmath>

#include "kelsub/console_routines.h"
#include "platform/error.h"
#include "platform/framebuffer.h"

namespace kelsub {

namespace {

float PowerOfTen(float exponent) { return std::pow(10.0f, exponent); }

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

  xDecades[1] = PowerOfTen(std::floor(Log10(spacings[first])));
  for (int k = 2; k <= 5; ++k) xDecades[k] = xDecades[k - 1] * 10.0f;
  if (xDecades[4] > spacings[last])
    for (int k = 1; k <= 5; ++k) xDecades[k] = xDecades[k] / 10.0f;

  float rmin = resistivities[first], rmax = resistivities[first];
  for (int i = first; i <= last; ++i) {
    if (!Plottable(spacings[i], resistivities[i])) continue;
    if (resistivities[i] < rmin) rmin = resistivities[i];
    if (resistivities[i] > rmax) rmax = resistivities[i];
  }
  float g = std::exp((std::log(rmin) + std::log(rmax)) / 2.0f);
  yDecades[1] = PowerOfTen(std::floor(Log10(g))) / 10.0f;
  for (int k = 2; k <= 4; ++k) yDecades[k] = yDecades[k - 1] * 10.0f;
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
