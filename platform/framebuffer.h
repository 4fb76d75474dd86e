#pragma once

#include <cstdint>
#include <vector>

namespace platform {

/// The pixel framebuffer of the graphics modes: one palette index per pixel, origin at the top
/// left. Drawing goes through a viewport (pixel rectangle, inclusive, everything clipped to it) and
/// a logical window that maps real coordinates onto the viewport with y growing upward.
class Framebuffer {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  /// Resizes, fills with colour 0, resets the viewport to the whole screen and the window to
  /// pixels.
  void setSize(int width, int height);

  std::uint8_t pixel(int x, int y) const;            // 0 outside the framebuffer
  void setPixel(int x, int y, std::uint8_t colour);  // ignored outside the viewport
  void fill(std::uint8_t colour);

  /// Default drawing colour of the mode (set by the Console on a mode switch).
  std::uint8_t foreground() const { return foreground_; }
  void setForeground(std::uint8_t colour) { foreground_ = colour; }

  /// Pixel rectangle from (x1, y1) to (x2, y2), inclusive; drawing is clipped to it.
  void setViewport(int x1, int y1, int x2, int y2);
  /// Logical coordinates: x from `left` to `right` across the viewport, y from `bottom` (viewport
  /// bottom edge) to `top` (top edge).
  void setWindow(double left, double bottom, double right, double top);
  int viewportLeft() const { return vx1_; }
  int viewportTop() const { return vy1_; }
  int viewportRight() const { return vx2_; }
  int viewportBottom() const { return vy2_; }

  /// Window coordinates to pixel coordinates (rounded to the nearest pixel).
  int toPixelX(double x) const;
  int toPixelY(double y) const;

  /// A straight line in window coordinates.
  void line(double x1, double y1, double x2, double y2, std::uint8_t colour);
  /// A circle centred at window (x, y); `radius` is in window x units, and the vertical radius is
  /// scaled by the screen's pixel aspect ratio so that the circle looks round.
  void circle(double x, double y, double radius, std::uint8_t colour);

  /// Draws the glyph of a text cell (row 1..25, column 1..80) with the mode's font: 8 x 14 cells on
  /// 350-line screens, 8 x 8 on the 200-line screen. Text is not clipped to the viewport.
  void drawCell(int row, int column, char ch, std::uint8_t fg, std::uint8_t bg);
  /// Moves the text cell rows up by one (the pixels of rows 2..25) and blanks the last.
  void scrollTextRows(std::uint8_t bg);

  /// Height of a text cell in pixels for this mode.
  int cellHeight() const { return height_ >= 350 ? 14 : 8; }

  /// Counts the drawing done, so that a presenter can tell a picture that changed since it last
  /// showed it.
  std::uint64_t changes() const { return changes_; }

 private:
  void plotClipped(int x, int y, std::uint8_t colour);

  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::uint8_t foreground_ = 15;
  int vx1_ = 0, vy1_ = 0, vx2_ = -1, vy2_ = -1;
  double wl_ = 0, wb_ = 0, wr_ = 1, wt_ = 1;
  std::uint64_t changes_ = 0;
};

}  // namespace platform
