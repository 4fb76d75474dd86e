#include "platform/framebuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/font.h"
#include "platform/screen.h"

namespace platform {
namespace {

// Pixels of colour `colour` in the rectangle from (x1, y1) to (x2, y2), inclusive.
int Count(const Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += fb.pixel(x, y) == colour;
  return n;
}

TEST(Font, GlyphsHaveInkOnlyWherePrintableAndKeepAGapBetweenCells) {
  for (int height : {8, 14}) {
    for (int c = 33; c < 127; ++c) {
      int ink = 0;
      for (int r = 0; r < height; ++r) {
        std::uint8_t bits = GlyphRow(static_cast<char>(c), r, height);
        EXPECT_EQ(bits & 0x83, 0) << "character " << c << " touches the cell's side columns";
        ink += bits != 0;
      }
      EXPECT_GT(ink, 0) << "character " << c << " in the " << height << "-line font is blank";
    }
    for (int r = 0; r < height; ++r) {
      EXPECT_EQ(GlyphRow(' ', r, height), 0);
      EXPECT_EQ(GlyphRow('\x01', r, height), 0);
      EXPECT_EQ(GlyphRow(static_cast<char>(200), r, height), 0);
    }
    EXPECT_EQ(GlyphRow('A', -1, height), 0);
    EXPECT_EQ(GlyphRow('A', height, height), 0);
  }
  // The minus is one bar across the middle of the five glyph columns.
  EXPECT_EQ(GlyphRow('-', 3, 8), 0x7C);
  EXPECT_EQ(GlyphRow('-', 6, 14), 0x7C);
  // A descender reaches below the capitals' bottom row.
  EXPECT_NE(GlyphRow('g', 13, 14), 0);
  EXPECT_EQ(GlyphRow('E', 13, 14), 0);
}

TEST(Font, ColonAndSemicolonKeepTheirDotsApart) {
  // " saved as: " stands over the plot; a colon whose dots nearly touch reads as "!".
  for (int height : {8, 14}) {
    for (char c : {':', ';'}) {
      int first = -1, longestGap = 0, gap = 0;
      for (int r = 0; r < height; ++r) {
        if (GlyphRow(c, r, height) != 0) {
          if (first >= 0) longestGap = std::max(longestGap, gap);
          if (first < 0) first = r;
          gap = 0;
        } else if (first >= 0) {
          ++gap;
        }
      }
      EXPECT_GE(longestGap, height == 14 ? 3 : 2)
          << "'" << c << "' in the " << height << "-line font";
    }
  }
}

TEST(Framebuffer, TextCellsDrawTheirGlyphInTheCellPixels) {
  struct Case {
    DisplayMode mode;
    int cellHeight;
  };
  for (Case c : {Case{DisplayMode::kEga, 14}, Case{DisplayMode::kCga, 8}}) {
    Screen s;
    s.setMode(c.mode);
    s.put(3, 10, Cell{'H', 15, 4});
    const Framebuffer& fb = s.framebuffer();
    int top = 2 * c.cellHeight, left = 9 * 8;
    for (int r = 0; r < c.cellHeight; ++r)
      for (int x = 0; x < 8; ++x) {
        bool ink = GlyphRow('H', r, c.cellHeight) & (0x80 >> x);
        EXPECT_EQ(fb.pixel(left + x, top + r), ink ? 15 : 4) << "row " << r << " x " << x;
      }
    EXPECT_EQ(fb.pixel(left - 1, top), 0);  // the neighbouring cell is untouched
    EXPECT_EQ(s.cell(3, 10).ch, 'H');       // and the text layer keeps the character
  }
}

TEST(Framebuffer, CirclesAreRoundOnBothScreenHeights) {
  // A window 4 units across 430 pixels: radius 0.03 is 3.2 pixels across.
  struct Case {
    int height;
    int dyExpected;
  };
  for (Case c : {Case{350, 2}, Case{200, 1}}) {
    Framebuffer fb;
    fb.setSize(640, c.height);
    fb.setViewport(200, 45, 630, c.height == 350 ? 300 : 170);
    fb.setWindow(0, 0, 4, 3);
    fb.circle(2, 1.5, 0.03, 15);
    int cx = fb.toPixelX(2), cy = fb.toPixelY(1.5);
    EXPECT_EQ(fb.pixel(cx, cy), 0) << "the centre is not filled";
    EXPECT_EQ(fb.pixel(cx + 3, cy), 15);
    EXPECT_EQ(fb.pixel(cx - 3, cy), 15);
    EXPECT_EQ(fb.pixel(cx + 4, cy), 0);
    EXPECT_EQ(fb.pixel(cx, cy - c.dyExpected), 15);
    EXPECT_EQ(fb.pixel(cx, cy + c.dyExpected), 15);
    EXPECT_EQ(Count(fb, cx - 6, cy - c.dyExpected - 3, cx + 6, cy - c.dyExpected - 1, 15), 0);
  }
}

TEST(Framebuffer, LinesAndCirclesAreClippedAtTheViewport) {
  Framebuffer fb;
  fb.setSize(640, 350);
  fb.setViewport(200, 45, 630, 300);
  fb.setWindow(0, 0, 4, 3);
  fb.line(-1, 1.5, 5, 1.5, 15);  // runs past both side edges
  int y = fb.toPixelY(1.5);
  EXPECT_EQ(Count(fb, 0, y, 639, y, 15), 431);
  EXPECT_EQ(fb.pixel(199, y), 0);
  EXPECT_EQ(fb.pixel(631, y), 0);
  fb.circle(0, 0, 0.03, 15);  // centred on the bottom-left corner: only a quarter shows
  EXPECT_EQ(Count(fb, 190, 290, 199, 310, 15) + Count(fb, 190, 301, 210, 310, 15), 0);
  EXPECT_EQ(fb.pixel(203, 300), 15);
}

}  // namespace
}  // namespace platform

TEST(Screen, ARestoredCopyIsShownAsANewGeneration) {
  platform::Screen screen;
  screen.setMode(platform::DisplayMode::kEga);
  screen.framebuffer().line(0, 0, 100, 0, 15);
  const platform::Screen plot = screen;
  screen.setMode(platform::DisplayMode::kText);
  screen.put(10, 20, platform::Cell{'X', platform::kWhite, platform::kBlue});
  const std::uint64_t shown = screen.generation();
  screen.restore(plot);
  EXPECT_EQ(screen.mode(), platform::DisplayMode::kEga);
  EXPECT_EQ(screen.framebuffer().pixel(50, 0), 15);
  EXPECT_EQ(screen.cell(10, 20).ch, ' ');
  // Going back to an older count could meet the count of what a presenter showed last, and
  // the restored plot would never reach the terminal.
  EXPECT_GT(screen.generation(), shown);
}
