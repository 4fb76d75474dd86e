#include "platform/font.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

// One 5 x 8 design serves both fonts. Each glyph is 8 rows of 5 pixels packed into 40 bits, the
// top row in the highest 5 bits and the leftmost pixel the highest bit of its row. Rows 0 to 6
// hold the capitals and digits; row 7 lies below the line, for descenders and the underscore.
constexpr std::array<std::uint64_t, 95> kGlyphs{{
    0x0000000000, 0x2108420080, 0x5294000000, 0x52BEAFA940,  //   ! " #
    0x23E8E2F880, 0xC644444C60, 0x64A88AC9A0, 0x2110000000,  // $ % & '
    0x1110841040, 0x4104211100, 0x012AEA9000, 0x0109F21000,  // ( ) * +
    0x0000001088, 0x0001F00000, 0x0000003180, 0x0044444000,  // , - . /
    0x74675CC5C0, 0x23084211C0, 0x74422223E0, 0xF88820C5C0,  // 0 1 2 3
    0x11952F8840, 0xFC3C10C5C0, 0x3221E8C5C0, 0xF844442100,  // 4 5 6 7
    0x7462E8C5C0, 0x7462F08980, 0x0318003180, 0x0318003088,  // 8 9 : ;
    0x004D830400, 0x003E0F8000, 0x0418364000, 0x7442220080,  // < = > ?
    0x7442DAD5C0, 0x7463F8C620, 0xF463E8C7C0, 0x74610845C0,  // @ A B C
    0xE4A318CB80, 0xFC21E843E0, 0xFC21E84200, 0x746178C5E0,  // D E F G
    0x8C63F8C620, 0x71084211C0, 0x3884214980, 0x8CA98A4A20,  // H I J K
    0x84210843E0, 0x8EEB58C620, 0x8C7359C620, 0x746318C5C0,  // L M N O
    0xF463E84200, 0x74631AC9A0, 0xF463EA4A20, 0x7C20E087C0,  // P Q R S
    0xF908421080, 0x8C6318C5C0, 0x8C6318A880, 0x8C635AD540,  // T U V W
    0x8C54454620, 0x8C54421080, 0xF8444443E0, 0x72108421C0,  // X Y Z [
    0x0410410400, 0x70842109C0, 0x22A2000000, 0x000000001F,  // \ ] ^ _
    0x4104000000, 0x001C17C5E0, 0x842D98C7C0, 0x001D0845C0,  // ` a b c
    0x085B38C5E0, 0x001D1FC1C0, 0x3251C42100, 0x001F18BC2E,  // d e f g
    0x842D98C620, 0x20184211C0, 0x100C210A4C, 0x84254C5240,  // h i j k
    0x61084211C0, 0x00355AC620, 0x002D98C620, 0x001D18C5C0,  // l m n o
    0x003D18FA10, 0x001F18BC21, 0x002D984200, 0x001F0707C0,  // p q r s
    0x42388424C0, 0x002318CDA0, 0x002318A880, 0x00231AD540,  // t u v w
    0x0022A22A20, 0x002318BC2E, 0x003E2223E0, 0x1108821040,  // x y z {
    0x2108421080, 0x4108221100, 0x0011510000,                // | } ~
}};

// The 14-line cell: a blank row above, the body stretched from 7 rows to 11 by doubling the rows
// between the strokes that carry bars (0, 3 and 6 stay single, so E, H and A keep thin bars), and
// the row below the line doubled.
constexpr std::array<int, 14> kTallRows{-1, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 7, 7};

std::uint8_t designRow(char ch, int designRowIndex) {
  int code = static_cast<unsigned char>(ch);
  if (code < 32 || code > 126 || designRowIndex < 0 || designRowIndex > 7) return 0;
  std::uint64_t glyph = kGlyphs[static_cast<std::size_t>(code - 32)];
  auto bits = static_cast<std::uint8_t>((glyph >> (5 * (7 - designRowIndex))) & 0x1F);
  // Five pixels sit in columns 1 to 5 of the eight, leaving a gap between neighbouring characters.
  return static_cast<std::uint8_t>(bits << 2);
}

// The design column (0 to 3) that the next one is merged into for a glyph four pixels wide: the
// pair that differs in the fewest rows, the middle pairs first where several do as well.
int mergedColumn(char ch) {
  constexpr int kOrder[4] = {1, 2, 0, 3};
  int best = 1, fewest = 9;
  for (int left : kOrder) {
    int differ = 0;
    for (int row = 0; row < 8; ++row) {
      std::uint8_t bits = static_cast<std::uint8_t>(designRow(ch, row) >> 2);
      differ += ((bits >> (4 - left)) & 1) != ((bits >> (3 - left)) & 1);
    }
    if (differ < fewest) {
      fewest = differ;
      best = left;
    }
  }
  return best;
}

// The design rows that take extra height first: the rows between the bars, then the one below the
// line, then the bars themselves.
constexpr std::array<int, 8> kStretchOrder{1, 2, 4, 5, 7, 0, 3, 6};

}  // namespace

std::uint32_t GlyphRowAtSize(char ch, int row, int width, int height) {
  if (width <= 0 || width > 32 || height <= 0 || row < 0 || row >= height) return 0;
  // One blank row above where there is room, as in the 8 x 14 font; the design's 8 rows share
  // the rest.
  int body = height >= 9 ? height - 1 : height;
  if (height >= 9 && row == 0) return 0;
  int bodyRow = height >= 9 ? row - 1 : row;
  int designRowIndex = 7;
  if (body >= 8) {
    std::array<int, 8> repeats;
    repeats.fill(body / 8);
    for (int i = 0; i < body % 8; ++i) ++repeats[static_cast<std::size_t>(kStretchOrder[i])];
    for (int d = 0, start = 0; d < 8; start += repeats[static_cast<std::size_t>(d)], ++d)
      if (bodyRow < start + repeats[static_cast<std::size_t>(d)]) {
        designRowIndex = d;
        break;
      }
  } else {
    designRowIndex = bodyRow * 8 / body;  // too small for every row: the nearest
  }
  // Five design columns of whole-pixel strokes, centred; a cell of 6 or more keeps a blank
  // column between neighbours. A cell of 5 keeps it too: the glyph's two neighbouring columns
  // that differ in the fewest rows share one pixel column.
  std::uint8_t bits = static_cast<std::uint8_t>(designRow(ch, designRowIndex) >> 2);
  if (width == 5) {
    int merged = mergedColumn(ch);
    std::uint32_t out = 0;
    for (int x = 0; x < 4; ++x) {
      int column = x < merged ? x : x + 1;
      bool lit = (bits & (0x10 >> column)) != 0 || (x == merged && (bits & (0x10 >> x)) != 0);
      if (lit) out |= 1u << (width - 1 - x);
    }
    return out;
  }
  int stroke = std::max(1, (width - 1) / 5);
  int left = std::max(0, (width - 5 * stroke) / 2);
  std::uint32_t out = 0;
  for (int x = 0; x < width; ++x) {
    int column = (x - left) / stroke;
    if (x < left || column > 4) continue;
    if (width < 5) column = x * 5 / width;
    if (bits & (0x10 >> column)) out |= 1u << (width - 1 - x);
  }
  return out;
}

std::uint8_t GlyphRow(char ch, int row, int cellHeight) {
  if (cellHeight == 14) {
    if (row < 0 || row >= 14) return 0;
    return designRow(ch, kTallRows[static_cast<std::size_t>(row)]);
  }
  if (row < 0 || row >= 8) return 0;
  return designRow(ch, row);
}

}  // namespace platform
