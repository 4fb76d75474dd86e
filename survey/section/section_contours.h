#pragma once

// The contour lines of the section and their labels.

#include <vector>

#include "survey/section/section.h"
#include "survey/section/section_drawing.h"
#include "survey/section/section_layout.h"

namespace survey {

/// The lines join a value's crossings in one direction (resistivity rising or falling with depth)
/// of neighbouring columns, never across a gap, and only crossings a column sees; a crossing no
/// neighbour shares is a short mark across its column. Each line gets one label, where it is
/// flattest among the places inside the frame that no other label takes nor any of `keepClear`
/// (what is drawn over the labels, such as the depth-range bars). Appends the lines to `lines`
/// and the labels to `labels`.
void DrawContours(const Section& section, const SectionLayout& layout, std::vector<Shape>& lines,
                  std::vector<Shape>& labels, const std::vector<TextBox>& keepClear = {});

}  // namespace survey
