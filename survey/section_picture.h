#pragma once

// The section's shapes as a picture: a PNG file's bytes (drawn with the programs' 8 x 14 font)
// or an SVG document.

#include <string>
#include <vector>

#include "platform/png_image.h"
#include "survey/section.h"

namespace survey {

/// The shapes drawn on a width x height picture.
platform::RgbImage RasteriseSection(const std::vector<Shape>& shapes, int width, int height);
std::string SectionPng(const std::vector<Shape>& shapes, int width, int height);
std::string SectionSvg(const std::vector<Shape>& shapes, int width, int height);

}  // namespace survey
