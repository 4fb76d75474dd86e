#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/framebuffer.h"

namespace platform {

constexpr int kRows = 25;
constexpr int kColumns = 80;

/// The 16 colours of the PC palette.
enum Colour : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kWhite = 7,
  kGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kBrightWhite = 15,
};

struct Cell {
  char ch = ' ';
  std::uint8_t fg = kWhite;
  std::uint8_t bg = kBlack;
  bool operator==(const Cell&) const = default;
};

/// What the display shows: text mode or one of the three graphics modes.
enum class DisplayMode { kText, kEga, kMono, kCga };

/// The virtual PC screen: 25 x 80 character cells and, in the graphics modes, a pixel framebuffer.
/// Text written in a graphics mode is kept in the same cell grid (the text layer) and drawn into
/// the framebuffer, so both a cell presenter and the tests can read it.
class Screen {
 public:
  Screen();

  DisplayMode mode() const { return mode_; }
  /// Switches mode and clears text layer and framebuffer. Availability is the Console's business.
  void setMode(DisplayMode mode);
  bool graphics() const { return mode_ != DisplayMode::kText; }

  /// Cell at row 1..25, column 1..80; anything outside throws std::out_of_range.
  const Cell& cell(int row, int column) const;
  /// Writes one cell (and its glyph in a graphics mode). Out-of-range positions are ignored.
  void put(int row, int column, Cell cell);
  /// The 80 characters of a row.
  std::string rowText(int row) const;
  /// The characters from column `column`, `length` long.
  std::string text(int row, int column, int length) const;
  /// Fills every cell with blanks in the given colours (and the framebuffer with `bg`).
  void clear(std::uint8_t fg, std::uint8_t bg);
  /// Moves rows 2..25 up by one and blanks row 25 in the given colours.
  void scrollUp(std::uint8_t fg, std::uint8_t bg);
  /// Puts back a copy taken earlier (mode, cells, pixels, cursor), as a change: a presenter that
  /// showed anything since sees a new generation and draws it again.
  void restore(const Screen& earlier);

  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool visible) { cursorVisible_ = visible; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  void setCursor(int row, int column) {
    cursorRow_ = row;
    cursorColumn_ = column;
  }

  Framebuffer& framebuffer() { return framebuffer_; }
  const Framebuffer& framebuffer() const { return framebuffer_; }

  /// Counts changes (to the cells and to the pixels), so a presenter can skip a redraw when
  /// nothing changed.
  std::uint64_t generation() const { return generation_ + framebuffer_.changes(); }

 private:
  DisplayMode mode_ = DisplayMode::kText;
  std::array<Cell, kRows * kColumns> cells_{};
  bool cursorVisible_ = true;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  Framebuffer framebuffer_;
  std::uint64_t generation_ = 0;
};

}  // namespace platform
