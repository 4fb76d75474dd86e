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

}  // namespace platform
