/*
 * Holds one palette index per pixel, row by row, and draws shapes and text into it. Lines and
 * circles turn window coordinates into pixels through toPixelX and toPixelY, then plot through
 * plotClipped, which drops what falls outside the viewport. Text cells and scrolling write to the
 * pixels directly and ignore the viewport. setSize has to come first, since it allocates the
 * pixels and resets both viewport and window.
 */
#include "platform/framebuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/font.h"

namespace platform {

void Framebuffer::setSize(int width, int height) {
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  ++changes_;
  setViewport(0, 0, width - 1, height - 1);
  // Bottom is the larger y here, so window units equal pixels and y grows downward until setWindow
  // is called: with 350 lines, y = 10 maps to 349 - 339 = 10.
  setWindow(0, height - 1, width - 1, 0);
}

std::uint8_t Framebuffer::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Framebuffer::setPixel(int x, int y, std::uint8_t colour) { plotClipped(x, y, colour); }

void Framebuffer::plotClipped(int x, int y, std::uint8_t colour) {
  if (x < vx1_ || x > vx2_ || y < vy1_ || y > vy2_) return;
  // The viewport is stored without being limited to the framebuffer, so this second test is what
  // keeps the index inside pixels_.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t& pixel = pixels_[static_cast<std::size_t>(y) * width_ + x];
  // Redrawing a pixel in its own colour leaves the change count alone.
  if (pixel == colour) return;
  pixel = colour;
  ++changes_;
}

void Framebuffer::fill(std::uint8_t colour) {
  std::fill(pixels_.begin(), pixels_.end(), colour);
  ++changes_;
}

void Framebuffer::setViewport(int x1, int y1, int x2, int y2) {
  // The corners may come in any order; the clipping test relies on the smaller one being stored
  // first.
  vx1_ = std::min(x1, x2);
  vx2_ = std::max(x1, x2);
  vy1_ = std::min(y1, y2);
  vy2_ = std::max(y1, y2);
}

void Framebuffer::setWindow(double left, double bottom, double right, double top) {
  wl_ = left;
  wb_ = bottom;
  wr_ = right;
  wt_ = top;
}

int Framebuffer::toPixelX(double x) const {
  // A window of no width would divide by zero, so every x falls on the left edge.
  if (wr_ == wl_) return vx1_;
  // Scaling by the distance between the edges puts the window's right on the last pixel: viewport
  // 0 to 639 and window 0 to 100 take x = 50 to 319.5, rounded to 320.
  return vx1_ + static_cast<int>(std::lround((x - wl_) / (wr_ - wl_) * (vx2_ - vx1_)));
}

int Framebuffer::toPixelY(double y) const {
  if (wt_ == wb_) return vy2_;
  return vy2_ - static_cast<int>(std::lround((y - wb_) / (wt_ - wb_) * (vy2_ - vy1_)));
}

void Framebuffer::line(double x1, double y1, double x2, double y2, std::uint8_t colour) {
  // Far-off end points are pulled in first so that the pixel walk stays short.
  auto clamp = [](double v) { return std::clamp(v, -100000.0, 100000.0); };
  double px1 = clamp(toPixelX(x1)), py1 = clamp(toPixelY(y1));
  double px2 = clamp(toPixelX(x2)), py2 = clamp(toPixelY(y2));
  // Stepping along the longer axis moves at most one pixel each way per step, so the line has no
  // gaps.
  int steps = static_cast<int>(std::max(std::fabs(px2 - px1), std::fabs(py2 - py1)));
  // Both ends share a pixel; the division by steps below needs this case gone.
  if (steps == 0) {
    plotClipped(static_cast<int>(px1), static_cast<int>(py1), colour);
    return;
  }
  for (int i = 0; i <= steps; ++i) {
    double t = static_cast<double>(i) / steps;
    plotClipped(static_cast<int>(std::lround(px1 + (px2 - px1) * t)),
                static_cast<int>(std::lround(py1 + (py2 - py1) * t)), colour);
  }
}

void Framebuffer::circle(double x, double y, double radius, std::uint8_t colour) {
  // The picture is 4:3 whatever the pixel count, so a pixel is (4 / width) : (3 / height) and a
  // round circle is that much fewer pixels high than wide: 0.73 on the 350-line screens, 0.42 on
  // the 200-line screen.
  double aspect = (4.0 / 3.0) * height_ / width_;
  int cx = toPixelX(x);
  int cy = toPixelY(y);
  double rx = wr_ == wl_ ? 0.0 : std::fabs(radius / (wr_ - wl_) * (vx2_ - vx1_));
  double ry = rx * aspect;
  // Also keeps a zero rx out of the divisions below.
  if (rx < 0.5) {
    plotClipped(cx, cy, colour);
    return;
  }
  // Walking both axes leaves no gaps in the outline, however flat the ellipse.
  int nx = static_cast<int>(std::floor(rx));
  for (int dx = -nx; dx <= nx; ++dx) {
    double f = 1.0 - (dx / rx) * (dx / rx);
    int dy = static_cast<int>(std::lround(ry * std::sqrt(std::max(0.0, f))));
    plotClipped(cx + dx, cy + dy, colour);
    plotClipped(cx + dx, cy - dy, colour);
  }
  int ny = static_cast<int>(std::floor(ry));
  for (int dy = -ny; dy <= ny; ++dy) {
    double f = ry > 0 ? 1.0 - (dy / ry) * (dy / ry) : 1.0;
    int dx = static_cast<int>(std::lround(rx * std::sqrt(std::max(0.0, f))));
    plotClipped(cx + dx, cy + dy, colour);
    plotClipped(cx - dx, cy + dy, colour);
  }
}

void Framebuffer::drawCell(int row, int column, char ch, std::uint8_t fg, std::uint8_t bg) {
  if (row < 1 || column < 1 || column * 8 > width_) return;
  int h = cellHeight();
  // Only whole cells are drawn, which keeps the unclipped writes in bounds: at 350 lines row 25
  // ends at 350, and row 26 would need 364.
  if (row * h > height_) return;
  for (int gy = 0; gy < h; ++gy) {
    std::uint8_t bits = GlyphRow(ch, gy, h);
    std::size_t at = static_cast<std::size_t>((row - 1) * h + gy) * width_ + (column - 1) * 8;
    for (int gx = 0; gx < 8; ++gx) pixels_[at + gx] = (bits & (0x80 >> gx)) ? fg : bg;
  }
  ++changes_;
}

void Framebuffer::scrollTextRows(std::uint8_t bg) {
  int h = cellHeight();
  if (height_ <= h) return;
  // The regions overlap, but a forward copy is sound because the destination starts before the
  // source.
  std::copy(pixels_.begin() + static_cast<std::ptrdiff_t>(h) * width_, pixels_.end(),
            pixels_.begin());
  std::fill(pixels_.end() - static_cast<std::ptrdiff_t>(h) * width_, pixels_.end(), bg);
  ++changes_;
}

}  // namespace platform
