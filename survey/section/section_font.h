#pragma once

// The section's text: one sans-serif face, DejaVu Sans (Debian's fonts-dejavu-core), named first
// in the SVG and drawn into the PNG through FreeType, so that both pictures set text alike and the
// layout can measure it before either is made.

#include <string_view>

#include "platform/png_image.h"
#include "survey/section/colour_map.h"

namespace survey {

/// The SVG's font-family: DejaVu Sans, then faces of the same build that most systems have.
inline constexpr char kFontFamily[] = "DejaVu Sans, Verdana, Arial, Helvetica, sans-serif";

/// The advance of a UTF-8 text at `size` pixels to the em, by DejaVu Sans's own widths (a letter
/// beyond ASCII counts as a wide one).
double TextWidth(std::string_view utf8, double size);

/// Draws a UTF-8 text with its baseline's start at (x, baseline), upright or turned a quarter to
/// read upwards, anti-aliased over what is there. Without the font file, the programs' 8 x 14
/// bitmap font stands in. Returns false when the font file could not be loaded.
bool DrawText(platform::RgbImage& image, double x, double baseline, std::string_view utf8,
              double size, Rgb colour, bool upwards);

}  // namespace survey
