/*
 * Reduces a screen to a frame of terminal cells. ComposeCells visits each position once: text goes
 * through PcCharacter, and the other cells of a graphics screen shrink from pixels to one braille
 * character in two colours. gridPixels runs before that over the whole viewport, because a single
 * cell cannot tell whether a line crosses all of it; its bitmap then lets each cell separate
 * plotted data from grid. Pixel colours are read through shown in both passes, so they agree on
 * what is lit.
 */
#include "platform/terminal/cell_frame.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Code page 437: the control-code glyphs, then 128..255.
constexpr char32_t kLow[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
constexpr char32_t kHigh[128] = {
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};

// Braille dot bits by dot column and row (U+2800 + bits).
constexpr std::uint8_t kDot[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};

// Folds every non-zero colour to bright white in the two modes below; otherwise keeps the low four
// bits, so that the result can index the 16 counters in graphicsCell.
std::uint8_t shown(DisplayMode mode, std::uint8_t colour) {
  if (mode == DisplayMode::kMono || mode == DisplayMode::kCga)
    return colour == 0 ? kBlack : kBrightWhite;
  return colour & 15;
}

// The pixels of the plot's grid: whole lines across the viewport (the decade lines and the frame)
// and the band just inside the frame where its ticks stand. Whatever else is drawn (points,
// curves) is drawn over them in braille.
std::vector<bool> gridPixels(const Framebuffer& fb, DisplayMode mode) {
  const int W = fb.width(), H = fb.height();
  std::vector<bool> grid(static_cast<std::size_t>(W) * H, false);
  // Clamping keeps mark inside the bitmap when the viewport reaches past the framebuffer; a
  // viewport wholly outside leaves the grid empty.
  const int left = std::max(fb.viewportLeft(), 0), right = std::min(fb.viewportRight(), W - 1);
  const int top = std::max(fb.viewportTop(), 0), bottom = std::min(fb.viewportBottom(), H - 1);
  if (left > right || top > bottom) return grid;
  auto lit = [&](int x, int y) { return shown(mode, fb.pixel(x, y)) != kBlack; };
  auto mark = [&](int x, int y) { grid[static_cast<std::size_t>(y) * W + x] = true; };
  // A column counts as grid when no pixel in it is black, whatever mix of colours it holds; one
  // black pixel ends the scan.
  for (int x = left; x <= right; ++x) {
    bool whole = true;
    for (int y = top; y <= bottom && whole; ++y) whole = lit(x, y);
    if (whole)
      for (int y = top; y <= bottom; ++y) mark(x, y);
  }
  for (int y = top; y <= bottom; ++y) {
    bool whole = true;
    for (int x = left; x <= right && whole; ++x) whole = lit(x, y);
    if (whole)
      for (int x = left; x <= right; ++x) mark(x, y);
  }
  constexpr int kTickBand = 8;  // pixels: the longest tick, a twentieth of a decade or so
  // Marks the band's pixels whether lit or not. That does no harm, since graphicsCell consults the
  // grid just for pixels that differ from the cell's background.
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (x - left < kTickBand || right - x < kTickBand || y - top < kTickBand ||
          bottom - y < kTickBand)
        mark(x, y);
  return grid;
}

TerminalCell graphicsCell(const Screen& screen, const std::vector<bool>& grid, int row,
                          int column) {
  const Framebuffer& fb = screen.framebuffer();
  DisplayMode mode = screen.mode();
  int h = fb.cellHeight();
  // Rows and columns count from 1: with 14-line cells, row 2, column 3 starts at x = 16, y = 14.
  int x0 = (column - 1) * 8, y0 = (row - 1) * h;
  std::array<int, 16> count{};
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + 8; ++x) ++count[shown(mode, fb.pixel(x, y))];
  std::uint8_t bg = 0;
  // The strict comparison gives a tie to the lower colour number: 56 black and 56 white pixels
  // make a black background.
  for (std::uint8_t c = 1; c < 16; ++c)
    if (count[c] > count[bg]) bg = c;
  // fg equal to bg means that no second colour has been found yet; if that still holds after the
  // loop, the cell is a single colour and becomes a space.
  std::uint8_t fg = bg;
  for (std::uint8_t c = 0; c < 16; ++c)
    if (c != bg && count[c] > 0 && (fg == bg || count[c] > count[fg])) fg = c;
  if (fg == bg) return {U' ', bg, bg};
  // A cell that holds more than the grid shows that alone, so that a point or a curve on a grid
  // line stands out rather than merging into the line's dots.
  std::uint8_t all = 0, drawn = 0;
  // Each dot covers 4 pixels across and about a quarter of the cell down. The integer division
  // leaves no gap or overlap: a height of 14 splits at 0, 3, 7, 10 and 14.
  for (int dy = 0; dy < 4; ++dy)
    for (int dx = 0; dx < 2; ++dx)
      for (int y = y0 + dy * h / 4; y < y0 + (dy + 1) * h / 4; ++y)
        for (int x = x0 + dx * 4; x < x0 + dx * 4 + 4; ++x) {
          // One differing pixel is enough to light a dot, so thin lines survive; third and further
          // colours light dots too, but appear in fg.
          if (shown(mode, fb.pixel(x, y)) == bg) continue;
          all |= kDot[dx][dy];
          if (!grid[static_cast<std::size_t>(y) * fb.width() + x]) drawn |= kDot[dx][dy];
        }
  // `all` cannot be 0 here, since a second colour was found. Dots at the top left and bottom right
  // give 0x01 | 0x80, hence U+2881.
  return {static_cast<char32_t>(0x2800 + (drawn != 0 ? drawn : all)), fg, bg};
}

}  // namespace

// Covers all 256 byte values: printable ASCII passes through unchanged, and 179, for example,
// reads kHigh[51], the vertical line U+2502.
char32_t PcCharacter(unsigned char byte) {
  if (byte < 32) return kLow[byte];
  if (byte < 127) return byte;
  if (byte == 127) return U'\u2302';
  return kHigh[byte - 128];
}

CellFrame ComposeCells(const Screen& screen) {
  CellFrame frame;
  // A graphics mode whose framebuffer has no width is composed as text, so no pixel is read from
  // it.
  bool graphics = screen.graphics() && screen.framebuffer().width() > 0;
  DisplayMode mode = screen.mode();
  std::vector<bool> grid;
  if (graphics) grid = gridPixels(screen.framebuffer(), mode);
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& c = screen.cell(row, column);
      TerminalCell& out = frame[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
      if (!graphics) {
        out = {PcCharacter(static_cast<unsigned char>(c.ch)), c.fg, c.bg};
      } else if (c.ch != ' ' && c.ch != '\0') {
        // Text over a plot has its colours folded like the pixels around it, while text mode keeps
        // the cell's own colours.
        out = {PcCharacter(static_cast<unsigned char>(c.ch)), shown(mode, c.fg), shown(mode, c.bg)};
      } else {
        out = graphicsCell(screen, grid, row, column);
      }
    }
  return frame;
}

}  // namespace platform
