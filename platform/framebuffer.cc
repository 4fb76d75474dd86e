#include "platform/framebuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

void Framebuffer::setSize(int width, int height) {
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  setViewport(0, 0, width - 1, height - 1);
  setWindow(0, height - 1, width - 1, 0);
}

std::uint8_t Framebuffer::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Framebuffer::setPixel(int x, int y, std::uint8_t colour) { plotClipped(x, y, colour); }

void Framebuffer::plotClipped(int x, int y, std::uint8_t colour) {
  if (x < vx1_ || x > vx2_ || y < vy1_ || y > vy2_) return;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = colour;
}

void Framebuffer::fill(std::uint8_t colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

void Framebuffer::setViewport(int x1, int y1, int x2, int y2) {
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
  if (wr_ == wl_) return vx1_;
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
  int steps = static_cast<int>(std::max(std::fabs(px2 - px1), std::fabs(py2 - py1)));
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

}  // namespace platform

namespace platform {

void Framebuffer::circle(double x, double y, double radius, std::uint8_t colour) {
  // Pixels are taller than wide on these screens: 4:3 picture over width x height pixels.
  double aspect = (4.0 / 3.0) * height_ / width_;
  int cx = toPixelX(x);
  int cy = toPixelY(y);
  double rx = std::fabs(toPixelX(x + radius) - cx);
  double ry = rx * aspect;
  int steps = std::max(16, static_cast<int>(rx * 8));
  for (int i = 0; i < steps; ++i) {
    double a = 2.0 * M_PI * i / steps;
    plotClipped(cx + static_cast<int>(std::lround(rx * std::cos(a))),
                cy - static_cast<int>(std::lround(ry * std::sin(a))), colour);
  }
}

void Framebuffer::drawCell(int row, int column, char, std::uint8_t, std::uint8_t bg) {
  int h = cellHeight();
  for (int py = (row - 1) * h; py < row * h && py < height_; ++py)
    for (int px = (column - 1) * 8; px < column * 8 && px < width_; ++px)
      pixels_[static_cast<std::size_t>(py) * width_ + px] = bg;
}

void Framebuffer::scrollTextRows(std::uint8_t bg) {
  int h = cellHeight();
  if (height_ <= h) return;
  std::copy(pixels_.begin() + static_cast<std::ptrdiff_t>(h) * width_, pixels_.end(), pixels_.begin());
  std::fill(pixels_.end() - static_cast<std::ptrdiff_t>(h) * width_, pixels_.end(), bg);
}

}  // namespace platform
