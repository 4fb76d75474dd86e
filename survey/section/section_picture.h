#pragma once

// The section's shapes as a picture: an SVG document with real text, or a PNG image drawn at the
// same layout with the same face through FreeType.

#include <string>
#include <vector>

#include "platform/png_image.h"
#include "survey/section/section_drawing.h"

namespace survey {

/// The shapes drawn on a width x height picture.
platform::RgbImage RasteriseShapes(const std::vector<Shape>& shapes, int width, int height);
std::string ShapesToPng(const std::vector<Shape>& shapes, int width, int height);
std::string ShapesToSvg(const std::vector<Shape>& shapes, int width, int height);

}  // namespace survey
