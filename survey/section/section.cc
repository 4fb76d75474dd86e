/*
 * Both formats share the layout and the shape list and part only at the last call, which writes
 * SVG or PNG.
 */
#include "survey/section/section.h"

#include "survey/section/section_drawing.h"
#include "survey/section/section_layout.h"
#include "survey/section/section_picture.h"

namespace survey {

std::size_t Section::ModelCount() const {
  std::size_t count = 0;
  // Failed columns stay in `columns` but hold no model: three columns, one failed, give 2.
  for (const SectionColumn& c : columns) count += c.failed ? 0 : 1;
  return count;
}

std::string SectionSvg(const Section& section, const SectionOptions& options) {
  // One layout both places the shapes and sizes the picture.
  const SectionLayout layout = LayOutSection(section, options);
  return ShapesToSvg(DrawSection(section, layout, options), layout.width, layout.height);
}

std::string SectionPng(const Section& section, const SectionOptions& options) {
  const SectionLayout layout = LayOutSection(section, options);
  return ShapesToPng(DrawSection(section, layout, options), layout.width, layout.height);
}

}  // namespace survey
