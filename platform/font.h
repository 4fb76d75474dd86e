#pragma once

#include <cstdint>

namespace platform {

/// The project's own bitmap fonts for text over graphics: 8 x 14 cells on the 350-line screens and
/// 8 x 8 cells on the 200-line screen, for the printable ASCII characters (codes 32 to 126). Any
/// other character is blank.
///
/// Returns row `row` (0 at the top) of the glyph of `ch` in the font whose cells are `cellHeight`
/// pixels high (14, or 8 for anything else). Bit 7 is the leftmost of the 8 pixels. Rows outside
/// the cell are blank.
std::uint8_t GlyphRow(char ch, int row, int cellHeight);

/// Row `row` (0 at the top) of the glyph of `ch` drawn for a cell of `width` x `height` pixels
/// (up to 32 wide), for text over a picture at the size a terminal shows it: bit `width - 1 - x`
/// is pixel x. From cells of 6 x 9 up, every row and column of the design gets at least one pixel
/// of its own, so no stroke is lost or merged with the next; strokes widen by whole pixels and
/// the rows between the bars take the extra height first, as in the 8 x 14 font. Every glyph
/// leaves its cell's last column blank, so letters never touch; in cells 5 wide it is four
/// pixels wide, its two neighbouring columns most alike sharing one.
std::uint32_t GlyphRowAtSize(char ch, int row, int width, int height);

}  // namespace platform
