#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "keltra/plots.h"
#include "platform/font.h"
#include "platform/scripted/scripted_machine.h"
#include "platform/terminal/pixel_graphics.h"

namespace platform {
namespace {

// The target pixels that overlap source pixel `s` when `source` pixels are shown as `target`.
struct Range {
  int first, last;
};
Range Covering(int s, int source, int target) {
  long long first = static_cast<long long>(s) * target / source;
  long long last = (static_cast<long long>(s + 1) * target + source - 1) / source - 1;
  return {static_cast<int>(first), static_cast<int>(std::max(first, last))};
}
// The source pixels that target pixel `t` overlaps.
Range Overlapped(int t, int source, int target) {
  long long first = static_cast<long long>(t) * source / target;
  long long last = (static_cast<long long>(t + 1) * source + target - 1) / target - 1;
  return {static_cast<int>(first), static_cast<int>(std::max(first, last))};
}

// A field plot as the program draws it, with its message on row 1 and the same text dark on a light
// bar on row 2.
struct PlotScreen {
  explicit PlotScreen(const char* displayType) {
    keltra::Sounding sounding;
    sounding.pointCount = 4;
    const float a[] = {1.5f, 4, 20, 90}, rho[] = {30, 55, 210, 400};
    for (int i = 1; i <= 4; ++i) {
      sounding.spacings[i] = a[i - 1];
      sounding.resistivities[i] = rho[i - 1];
    }
    Console& c = m.console();
    bool failed = false;
    const keltra::DisplayType type = std::string_view(displayType) == "C"
                                         ? keltra::DisplayType::kCga
                                         : keltra::DisplayType::kEga;
    keltra::PlotFieldCurve(c, plot, sounding, type, "FEET", failed);
    keltra::LabelPlot(c, plot, "TEST HILL 3", "FEET");
    const std::string message = "TEST HILL 3 saved as: TEST3.FLD  Press Any Key to Continue";
    c.locate(1, 1);
    c.print(message);
    c.setColours(kBlack, kWhite);
    c.locate(2, 1);
    c.print(message);
  }
  const Screen& screen() const { return m.screen(); }
  bool twoColour() const { return screen().mode() != DisplayMode::kEga; }
  std::uint8_t shown(std::uint8_t c) const {
    if (!twoColour()) return c;
    return c == 0 ? kBlack : kBrightWhite;
  }
  // Whether a source pixel lies in a cell of the text layer, whose letters are drawn again at the
  // target size rather than scaled.
  bool inText(int x, int y) const {
    const Cell& c = screen().cell(y / screen().framebuffer().cellHeight() + 1, x / 8 + 1);
    return c.ch != ' ' && c.ch != '\0';
  }
  // What a source pixel stands against: its cell's background.
  std::uint8_t background(int x, int y) const {
    return shown(screen().cell(y / screen().framebuffer().cellHeight() + 1, x / 8 + 1).bg);
  }
  ScriptedMachine m;
  keltra::PlotState plot;
};

std::uint8_t At(const IndexImage& image, int x, int y) {
  return image.index[static_cast<std::size_t>(y) * image.width + x];
}

// Every cell size from 5 x 10 to 12 x 24 pixels, over 25 rows and over the 24 that a terminal of
// exactly 25 rows leaves to a picture.
std::vector<std::pair<int, int>> TerminalPictureSizes() {
  std::vector<std::pair<int, int>> sizes;
  for (int w = 5; w <= 12; ++w)
    for (int h = 10; h <= 24; ++h)
      for (int rows : {24, 25}) sizes.push_back({kColumns * w, rows * h});
  return sizes;
}

class PixelScaling : public ::testing::TestWithParam<const char*> {};

// The source column or row of each decade line of the plot: a whole line of the grid's colour
// across the viewport.
struct DecadeLines {
  explicit DecadeLines(const Framebuffer& fb)
      : top(fb.viewportTop()),
        bottom(fb.viewportBottom()),
        left(fb.viewportLeft()),
        right(fb.viewportRight()) {
    for (int x = left; x <= right; ++x) {
      bool whole = true;
      for (int y = top; y <= bottom && whole; ++y) whole = fb.pixel(x, y) == fb.foreground();
      if (whole) columns.push_back(x);
    }
    for (int y = top; y <= bottom; ++y) {
      bool whole = true;
      for (int x = left; x <= right && whole; ++x) whole = fb.pixel(x, y) == fb.foreground();
      if (whole) rows.push_back(y);
    }
  }
  int top, bottom, left, right;
  std::vector<int> columns, rows;
};

// Each decade line is a whole line in the picture, inside the plot away from its edges' ticks.
void ExpectDecadeLinesWhole(const DecadeLines& lines, const IndexImage& image, int W, int H,
                            std::uint8_t ink) {
  const int w = image.width, h = image.height;
  int t0 = Covering(lines.top, H, h).last + 1, t1 = Covering(lines.bottom, H, h).first - 1;
  int l0 = Covering(lines.left, W, w).last + 1, l1 = Covering(lines.right, W, w).first - 1;
  for (int x : lines.columns) {
    Range tx = Covering(x, W, w);
    bool whole = false;
    for (int xx = tx.first; xx <= tx.last && !whole; ++xx) {
      whole = true;
      for (int y = t0; y <= t1 && whole; ++y) whole = At(image, xx, y) == ink;
    }
    EXPECT_TRUE(whole) << "vertical line at source column " << x;
  }
  for (int y : lines.rows) {
    Range ty = Covering(y, H, h);
    bool whole = false;
    for (int yy = ty.first; yy <= ty.last && !whole; ++yy) {
      whole = true;
      for (int x = l0; x <= l1 && whole; ++x) whole = At(image, x, yy) == ink;
    }
    EXPECT_TRUE(whole) << "horizontal line at source row " << y;
  }
}

TEST_P(PixelScaling, EveryDecadeLineAndStrokeStaysAndNothingAppearsAtAnyCellSize) {
  PlotScreen s(GetParam());
  const Framebuffer& fb = s.screen().framebuffer();
  const int W = fb.width(), H = fb.height();
  DecadeLines decades(fb);
  ASSERT_EQ(decades.columns.size(),
            5u);  // four x decades: five lines, the frame's sides among them
  ASSERT_EQ(decades.rows.size(), 4u);
  std::vector<std::uint8_t> shown(static_cast<std::size_t>(W) * H), behind(shown.size());
  struct Lit {
    int x, y;
    std::uint8_t background;
  };
  std::vector<Lit> lit;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      std::size_t i = static_cast<std::size_t>(y) * W + x;
      shown[i] = s.shown(fb.pixel(x, y));
      behind[i] = s.background(x, y);
      if (shown[i] != behind[i] && !s.inText(x, y)) lit.push_back({x, y, behind[i]});
    }
  for (auto [w, h] : TerminalPictureSizes()) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    IndexImage image = ScaleFramebuffer(s.screen(), w, h);
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    ExpectDecadeLinesWhole(decades, image, W, H, s.shown(fb.foreground()));
    const std::uint8_t* picture = image.index.data();
    std::vector<Range> coverX(static_cast<std::size_t>(W)), coverY(static_cast<std::size_t>(H));
    for (int x = 0; x < W; ++x) coverX[static_cast<std::size_t>(x)] = Covering(x, W, w);
    for (int y = 0; y < H; ++y) coverY[static_cast<std::size_t>(y)] = Covering(y, H, h);
    std::vector<Range> overX(static_cast<std::size_t>(w));
    for (int tx = 0; tx < w; ++tx) overX[static_cast<std::size_t>(tx)] = Overlapped(tx, W, w);
    int lost = 0, appeared = 0;
    // Each lit source pixel (grid, curve, circles) shows in a target pixel over it.
    for (const Lit& p : lit) {
      Range tx = coverX[static_cast<std::size_t>(p.x)], ty = coverY[static_cast<std::size_t>(p.y)];
      bool found = false;
      for (int yy = ty.first; yy <= ty.last && !found; ++yy)
        for (int xx = tx.first; xx <= tx.last && !found; ++xx)
          found = picture[static_cast<std::size_t>(yy) * w + xx] != p.background;
      if (!found && ++lost <= 3) ADD_FAILURE() << "pixel " << p.x << ", " << p.y << " lost";
    }
    // A target pixel over background alone is that background.
    for (int ty = 0; ty < h; ++ty) {
      Range sy = Overlapped(ty, H, h);
      const std::uint8_t* targetRow = picture + static_cast<std::size_t>(ty) * w;
      const std::uint8_t* behindRow = behind.data() + static_cast<std::size_t>(sy.first) * W;
      for (int tx = 0; tx < w; ++tx) {
        Range sx = overX[static_cast<std::size_t>(tx)];
        std::uint8_t bgAt = behindRow[sx.first];
        if (targetRow[tx] == bgAt) continue;
        bool plain = true;
        for (int y = sy.first; y <= sy.last && plain; ++y)
          for (int x = sx.first; x <= sx.last && plain; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * W + x;
            plain = shown[i] == bgAt && behind[i] == bgAt && !s.inText(x, y);
          }
        if (plain && ++appeared <= 3)
          ADD_FAILURE() << "target " << tx << ", " << ty << " lit over background";
      }
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(appeared, 0);
  }
}

// The 350-line and 200-line screens; the monochrome one is the first in two colours, as the second.
INSTANTIATE_TEST_SUITE_P(Modes, PixelScaling, ::testing::Values("E", "C"),
                         [](const auto& test) { return std::string(test.param); });

TEST(PixelScaling, EnlargingRepeatsPixels) {
  ScriptedMachine m;
  m.console().setMode(DisplayMode::kEga);
  Framebuffer& fb = m.console().screen().framebuffer();
  fb.setPixel(1, 1, kLightGreen);
  IndexImage image = ScaleFramebuffer(m.screen(), 1280, 700);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(At(image, x, y), (x / 2 == 1 && y / 2 == 1) ? kLightGreen : kBlack)
          << x << ", " << y;
}

TEST(PixelScaling, TheTerminalsCellSizeComesFromItsAnswer) {
  struct Case {
    std::string reply;
    int width, height;
  } cases[] = {
      {"\x1b_Gi=31;OK\x1b\\\x1b[6;13;6t\x1b[?62;4c", 6, 13},
      {"\x1b[6;24;12t\x1b[?62;4c", 12, 24},
      {"\x1b[?62;4c", 0, 0},                       // no answer to the size query
      {"\x1b[6;0;6t\x1b[?62c", 0, 0},              // a size of nothing is no size
      {"\x1b[6;13t\x1b[6;14;7t\x1b[?62c", 7, 14},  // a broken answer, then a whole one
      {"\x1b[6;99999999999;6t", 0, 0},
  };
  for (const Case& c : cases) {
    CellPixels cell = CellSizeFromReply(c.reply);
    EXPECT_EQ(cell.width, c.width) << c.reply.substr(1);
    EXPECT_EQ(cell.height, c.height) << c.reply.substr(1);
  }
}

// A letter's shape whatever its size: blank rows and columns around it trimmed, and each run of
// equal rows, then of equal columns, taken once. Drawn at any size that gives every row and column
// of the design a pixel of its own, a letter keeps the shape of its design.
using Bitmap = std::vector<std::vector<bool>>;
Bitmap Shape(Bitmap b) {
  auto trimRows = [](Bitmap& m) {
    auto blank = [](const std::vector<bool>& r) {
      return std::find(r.begin(), r.end(), true) == r.end();
    };
    while (!m.empty() && blank(m.back())) m.pop_back();
    while (!m.empty() && blank(m.front())) m.erase(m.begin());
    m.erase(std::unique(m.begin(), m.end()), m.end());
  };
  auto transpose = [](const Bitmap& m) {
    Bitmap t(m.empty() ? 0 : m[0].size(), std::vector<bool>(m.size()));
    for (std::size_t r = 0; r < m.size(); ++r)
      for (std::size_t c = 0; c < m[r].size(); ++c) t[c][r] = m[r][c];
    return t;
  };
  trimRows(b);
  b = transpose(b);
  trimRows(b);
  return b;
}

// The design of a letter (the 8 x 8 font's), or the same with two neighbouring columns shown as
// one, as a glyph four pixels wide must.
Bitmap Design(char ch, int mergedColumn = -1) {
  Bitmap design;
  for (int y = 0; y < 8; ++y) {
    design.emplace_back();
    for (int x = 0; x < 8; ++x) {
      bool lit = GlyphRow(ch, y, 8) & (0x80 >> x);
      if (x == mergedColumn + 1 && mergedColumn >= 0) {
        design.back().back() = design.back().back() || lit;
        continue;
      }
      design.back().push_back(lit);
    }
  }
  return design;
}

// Every printable character, light on black and dark on a light bar, as a plot screen holds
// them, drawn at each cell size a terminal uses and at the sizes a larger window or a terminal's
// limit give: each letter keeps every stroke of its design (in cells 5 wide, with at most one
// pair of neighbouring columns shown as one), all of them stay distinct, and a blank column
// keeps each apart from the next.
TEST(PixelScaling, EveryLetterKeepsItsShapeAtEveryCellSize) {
  ScriptedMachine m;
  Console& c = m.console();
  c.setMode(DisplayMode::kEga);
  std::string all;
  for (int ch = 33; ch <= 126; ++ch) all += static_cast<char>(ch);
  c.locate(1, 1);
  c.print(all);  // rows 1 and 2
  c.setColours(kBlack, kWhite);
  c.locate(3, 1);
  c.print(all);  // rows 3 and 4
  const Screen& screen = m.screen();
  std::vector<std::pair<int, int>> sizes;
  for (auto [w, h] : std::vector<std::pair<int, int>>{{5, 10}, {6, 13}, {7, 14}, {8, 16}, {10, 20}})
    for (int rows : {24, 25}) sizes.push_back({kColumns * w, rows * h});
  sizes.push_back({832, 624});   // 120 x 40 cells of 8 x 16
  sizes.push_back({1000, 623});  // 13 x 27 cells within a limit of 1000 x 1000
  for (auto [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    IndexImage image = ScaleFramebuffer(screen, width, height);
    for (int row = 1; row <= 4; ++row) {
      // The target pixels whose spans start in the cell.
      int y0 = ((row - 1) * 14 * height + 349) / 350, y1 = (row * 14 * height + 349) / 350;
      std::set<Bitmap> seen;
      for (int column = 1; column <= kColumns; ++column) {
        const Cell& cell = screen.cell(row, column);
        if (cell.ch == ' ') continue;
        int x0 = ((column - 1) * 8 * width + 639) / 640, x1 = (column * 8 * width + 639) / 640;
        Bitmap drawn;
        for (int y = y0; y < y1; ++y) {
          drawn.emplace_back();
          for (int x = x0; x < x1; ++x) drawn.back().push_back(At(image, x, y) == cell.fg);
        }
        bool kept = Shape(drawn) == Shape(Design(cell.ch));
        for (int merged = 0; merged < 4 && !kept && x1 - x0 < 6; ++merged)
          kept = Shape(drawn) == Shape(Design(cell.ch, merged));
        EXPECT_TRUE(kept) << "'" << cell.ch << "' in row " << row;
        bool apart = true;
        for (const auto& r : drawn) apart = apart && !r.back();
        EXPECT_TRUE(apart) << "'" << cell.ch << "' touches the next cell";
        if (row == 1 || row == 3) {
          EXPECT_TRUE(seen.insert(drawn).second) << "'" << cell.ch << "' like another";
        }
      }
    }
  }
}

TEST(PixelScaling, TheTerminalsPictureLimitComesFromItsAnswer) {
  struct Case {
    std::string reply;
    GraphicsOutput output;
    int width, height;
  } cases[] = {
      {"\x1b[?2;0;2000;1500S\x1b[?62;4c", GraphicsOutput::kSixel, 2000, 1500},
      // xterm: the window's size at start, then the largest allowed, which a larger window reaches.
      {"\x1b[?2;0;480;325S\x1b[?2;0;1000;1000S\x1b[?63;4c", GraphicsOutput::kSixel, 1000, 1000},
      {"\x1b[?2;0;480;325S\x1b[?2;0;700;700S\x1b[?63;4c", GraphicsOutput::kSixel, 700, 700},
      {"\x1b[?62;4c", GraphicsOutput::kSixel, 1000, 1000},  // no answer: the common default
      {"\x1b[?1;3;0S\x1b[?2;3;0S\x1b[?62;4c", GraphicsOutput::kSixel, 1000, 1000},  // refused
      {"\x1b[?2;0;0;800S", GraphicsOutput::kSixel, 1000, 1000},  // a limit of nothing
      {"\x1b[?2;0;99999999999;800S", GraphicsOutput::kSixel, 1000, 1000},
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62c", GraphicsOutput::kKitty, 1 << 14, 1 << 14},
  };
  for (const Case& c : cases) {
    PictureLimit limit = PictureLimitFromReply(c.reply, c.output);
    EXPECT_EQ(limit.width, c.width) << c.reply.substr(1);
    EXPECT_EQ(limit.height, c.height) << c.reply.substr(1);
  }
}

TEST(PixelScaling, ThePageStandsInTheMiddleOfTheWindow) {
  struct Case {
    int rows, columns, row, column;
  } cases[] = {{25, 80, 0, 0}, {40, 126, 7, 23}, {26, 81, 0, 0}, {24, 79, 0, 0}};
  for (const Case& c : cases) {
    PagePlace place = CentredPage(c.rows, c.columns);
    EXPECT_EQ(place.row, c.row) << c.rows << " x " << c.columns;
    EXPECT_EQ(place.column, c.column) << c.rows << " x " << c.columns;
  }
}

TEST(PixelScaling, ThePictureUsesTheWindowWithinTheTerminalsLimit) {
  const PictureLimit common{1000, 1000};
  const GraphicsOutput sixel = GraphicsOutput::kSixel, kitty = GraphicsOutput::kKitty;
  struct Case {
    int rows, columns;
    CellPixels cell;
    PictureLimit limit;
    GraphicsOutput output;
    PictureLayout want;
  } cases[] = {
      // The page's size in a window of 80 x 25 (the last row stays free, so nothing scrolls).
      {25, 80, {6, 13}, common, sixel, {0, 0, 480, 312, true}},
      {25, 80, {8, 16}, common, kitty, {0, 0, 640, 400, true}},
      // A larger window: the 4:3 screen as large as it allows, centred.
      {40, 120, {8, 16}, common, sixel, {0, 8, 832, 624, true}},
      {40, 120, {8, 16}, PictureLimit{1 << 14, 1 << 14}, kitty, {0, 6, 853, 639, true}},
      {60, 100, {8, 16}, common, sixel, {10, 0, 800, 600, true}},
      // 13 x 27 cells would need 1040 x 648: within 1000 x 1000, the shape kept.
      {25, 80, {13, 27}, common, sixel, {0, 1, 1000, 623, true}},
      {25, 80, {13, 27}, PictureLimit{2000, 2000}, sixel, {0, 0, 1040, 648, true}},
      // Cell size unknown, or beyond any font: the smallest cells.
      {25, 80, {0, 0}, common, sixel, {0, 0, 400, 240, true}},
      {25, 80, {6000, 13000}, common, sixel, {0, 0, 400, 240, true}},
      // A limit below legible letters.
      {25, 80, {8, 16}, PictureLimit{320, 200}, sixel, {6, 20, 320, 192, false}},
  };
  for (const Case& c : cases) {
    PictureLayout got = LayOutPicture(c.rows, c.columns, c.cell, c.limit, c.output);
    EXPECT_EQ(got, c.want) << c.rows << " x " << c.columns << " of " << c.cell.width << " x "
                           << c.cell.height << ": " << got.row << " " << got.column << " "
                           << got.width << " x " << got.height << " " << got.legible;
  }
}

}  // namespace
}  // namespace platform
