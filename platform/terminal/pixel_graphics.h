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

/// The query that asks the terminal for kitty graphics, its cell size in pixels and its device
/// attributes (whose answer, ending in 'c', says whether sixel is there and always comes last).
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
/// cell's background colour), so no line or letter stroke is lost however the size divides; a span
/// of background alone shows its commonest colour.
/// Enlarging repeats pixels.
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

/// The size of the sixel picture on a terminal of `rows` rows with cells of `cell` pixels: 80 x 25
/// cells, or 80 x 24 when the terminal has no row below the 25th (a picture reaching the last row
/// would scroll the screen when the cursor passes below it). An unknown cell size is taken as the
/// smallest in use, 5 x 10 pixels, so the picture never runs past the screen.
struct PictureSize {
  int width = 0;
  int height = 0;
};
PictureSize SixelPictureSize(CellPixels cell, int rows);

/// The picture in RGB, each index in the PC palette.
RgbImage ToRgb(const IndexImage& image);

/// The picture as a sixel image (DCS ... ST) in the PC palette.
std::string EncodeSixel(const IndexImage& image);
/// PNG bytes as a kitty graphics transmission placed over `columns` x `rows` cells at the cursor,
/// replacing the picture of the same id shown before, with the cursor left where it was.
std::string EncodeKitty(std::string_view png, int columns, int rows);
/// Removes the kitty picture.
std::string KittyDelete();

}  // namespace platform
