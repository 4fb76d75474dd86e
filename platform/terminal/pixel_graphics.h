#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/png_image.h"
#include "platform/screen.h"

namespace platform {

/// How the terminal shows a graphics screen.
enum class GraphicsOutput { kCells, kSixel, kKitty };

/// The choice for `KELTRA_GRAPHICS` ("pixels", "cells", anything else automatic) and what the
/// terminal answered to the graphics query (`reply`): automatic takes kitty graphics, then sixel,
/// then cells; inside tmux (`inTmux`) it takes cells, since the multiplexer does not pass pictures
/// through; "pixels" takes kitty graphics when answered and sixel otherwise.
GraphicsOutput ChooseGraphicsOutput(std::string_view setting, std::string_view reply, bool inTmux);

/// The query that asks the terminal for kitty graphics, its cell size in pixels, its sixel picture
/// limit and its device attributes (whose answer, ending in 'c', says whether sixel is there and
/// always comes last).
std::string GraphicsQuery();
/// Whether `reply` holds the whole answer to GraphicsQuery().
bool GraphicsReplyComplete(std::string_view reply);

/// A palette-index picture of the graphics screen.
struct IndexImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> index;  // colour as the mode shows it: 0..15
};
/// The graphics screen scaled to `width` x `height`. Each target pixel stands for a span of source
/// pixels and shows the commonest colour in it that differs from the background (each pixel's text
/// cell's background colour), so no line is lost however the size divides; a span of background
/// alone shows its commonest colour. Enlarging repeats pixels. The letters of the text layer are
/// not scaled but drawn again in the target cell at its own size (GlyphRowAtSize), so that every
/// letter stays legible in small cells.
IndexImage ScaleFramebuffer(const Screen& screen, int width, int height);

/// A terminal cell's size in pixels; zero where not known. A size beyond any font's (more than
/// 128 x 256) is a wrong report and counts as not known, so no picture grows without bound.
struct CellPixels {
  int width = 0;
  int height = 0;
  bool known() const { return width > 0 && height > 0 && width <= 128 && height <= 256; }
};
/// The cell size in the answer to GraphicsQuery(), or zeros when the terminal gave none.
CellPixels CellSizeFromReply(std::string_view reply);

/// The most pixels a terminal shows of one picture, from its answers to the sixel-geometry queries
/// (XTSMGRAPHICS, the present value and the largest allowed: the larger of them). A sixel
/// terminal that does not answer is taken to show 1000 x 1000, the common default; kitty
/// graphics have no such limit.
struct PictureLimit {
  int width = 0;
  int height = 0;
};
PictureLimit PictureLimitFromReply(std::string_view reply, GraphicsOutput output);

/// Where the 80 x 25 page stands in a window of `rows` x `columns` cells: centred, as the first
/// row and column (0-based) it takes; 0 where the window has no room to spare.
struct PagePlace {
  int row = 0;
  int column = 0;
};
PagePlace CentredPage(int rows, int columns);

/// Where a graphics screen's picture goes and how large it is, in a window of `rows` x `columns`
/// cells of `cell` pixels: the 4:3 screen as large as the window allows, and never smaller than
/// the page, centred in the window, then shrunk (keeping its shape) within the terminal's limit.
/// A sixel picture keeps off the window's last row (reaching it would scroll the screen). An
/// unknown cell size is taken as the smallest in use, 5 x 10 pixels, so the picture never runs past
/// the window. A picture smaller than 400 x 225 pixels (a page of 5 x 9 pixel cells) cannot hold
/// legible letters: `legible` is false, and the screen is shown as braille cells instead.
struct PictureLayout {
  int row = 0;  // the cell of its top-left corner, 0-based
  int column = 0;
  int width = 0;  // pixels
  int height = 0;
  bool legible = false;
  bool operator==(const PictureLayout&) const = default;
};
PictureLayout LayOutPicture(int rows, int columns, CellPixels cell, PictureLimit limit,
                            GraphicsOutput output);

/// The picture in RGB, each index in the PC palette.
RgbImage ToRgb(const IndexImage& image);

/// The picture as a sixel image (DCS ... ST) in the PC palette.
std::string EncodeSixel(const IndexImage& image);
/// PNG bytes as a kitty graphics transmission placed at the cursor, replacing the picture of the
/// same id shown before, with the cursor left where it was: over `columns` x `rows` cells, or at
/// its own size in pixels where both are 0.
std::string EncodeKitty(std::string_view png, int columns, int rows);
/// Removes the kitty picture.
std::string KittyDelete();

}  // namespace platform
