/*
 * Keeps the cell grid as the record of the text and, in the graphics modes, repeats each text
 * change in the framebuffer. Changes raise a counter that presenters compare; cursor moves do not.
 */
#include "platform/screen.h"

#include <stdexcept>

namespace platform {

namespace {
bool inside(int row, int column) {
  return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
}
std::size_t index(int row, int column) {
  // Row and column count from 1: (2, 1) is element 80 and (25, 80) is 1999. Callers check the
  // range first.
  return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
}
}  // namespace

Screen::Screen() { clear(kWhite, kBlack); }

void Screen::setMode(DisplayMode mode) {
  mode_ = mode;
  switch (mode) {
    case DisplayMode::kText: framebuffer_.setSize(0, 0); break;
    case DisplayMode::kEga:
    case DisplayMode::kMono: framebuffer_.setSize(640, 350); break;
    case DisplayMode::kCga: framebuffer_.setSize(640, 200); break;
  }
  for (Cell& c : cells_) c = Cell{' ', kWhite, kBlack};
  ++generation_;
}

const Cell& Screen::cell(int row, int column) const {
  if (!inside(row, column)) throw std::out_of_range("screen cell outside 25 x 80");
  return cells_[index(row, column)];
}

void Screen::put(int row, int column, Cell c) {
  if (!inside(row, column)) return;
  cells_[index(row, column)] = c;
  if (graphics()) framebuffer_.drawCell(row, column, c.ch, c.fg, c.bg);
  ++generation_;
}

std::string Screen::rowText(int row) const { return text(row, 1, kColumns); }

std::string Screen::text(int row, int column, int length) const {
  std::string out;
  // Cuts off at column 80, so text(1, 78, 10) returns three characters. A bad row, or a column
  // below 1, throws from cell() once a character is read.
  for (int c = column; c < column + length && c <= kColumns; ++c) out += cell(row, c).ch;
  return out;
}

void Screen::clear(std::uint8_t fg, std::uint8_t bg) {
  for (Cell& c : cells_) c = Cell{' ', fg, bg};
  if (graphics()) framebuffer_.fill(bg);
  ++generation_;
}

void Screen::restore(const Screen& earlier) {
  // Read before the assignment replaces both counters. If 10 was shown and the copy's framebuffer
  // counts 4, generation_ becomes 7 and the sum 11.
  const std::uint64_t shown = generation();
  *this = earlier;
  // Unsigned arithmetic: the sum generation() comes out one past what was shown, whatever the
  // copy's own counts.
  generation_ = shown + 1 - framebuffer_.changes();
}

void Screen::scrollUp(std::uint8_t fg, std::uint8_t bg) {
  // Goes from the top down so that each row is read before it is overwritten.
  for (int row = 1; row < kRows; ++row)
    for (int column = 1; column <= kColumns; ++column)
      cells_[index(row, column)] = cells_[index(row + 1, column)];
  for (int column = 1; column <= kColumns; ++column)
    cells_[index(kRows, column)] = Cell{' ', fg, bg};
  if (graphics()) framebuffer_.scrollTextRows(bg);
  ++generation_;
}

}  // namespace platform
