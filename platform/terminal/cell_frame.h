#pragma once

#include <array>
#include <cstdint>

#include "platform/screen.h"

namespace platform {

/// What one terminal cell shows: a Unicode character in two PC colours.
struct TerminalCell {
  char32_t ch = U' ';
  std::uint8_t fg = kWhite;
  std::uint8_t bg = kBlack;
  bool operator==(const TerminalCell&) const = default;
};

using CellFrame = std::array<TerminalCell, kRows * kColumns>;

/// The screen as 25 x 80 terminal cells. Text mode: each cell's character (the PC character set
/// mapped to Unicode) in its colours. Graphics modes: each cell's 8 x 14 (or 8 x 8) pixels as one
/// braille character of 2 x 4 dots, a dot lit where its pixels differ from the cell's commonest
/// colour, in the commonest other colour (a cell that holds more than the plot's grid, such as a
/// point on a grid line, shows only that, so it stands out); a cell of the text layer that holds a
/// character shows that character instead, so text over a plot stays readable. Colours of the
/// monochrome and two-colour modes are black and bright white.
CellFrame ComposeCells(const Screen& screen);

/// The Unicode character for a byte of the PC character set.
char32_t PcCharacter(unsigned char byte);

}  // namespace platform
