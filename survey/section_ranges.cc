#include "survey/section_ranges.h"

#include <cmath>
#include <map>

#include "keltra/arithmetic.h"
#include "keltra/ascii.h"

namespace survey {

namespace {

constexpr double kMetresPerFoot = kelsub::kMetresPerFootExact;
// Depths agree when they differ by no more than the LYR file's single precision and rounding.
constexpr double kSameDepth = 1e-5;

std::string BaseName(const std::string& file) {
  return kelsub::AsciiUpper(file.substr(0, file.find('.')));
}

bool Same(double a, double b) { return std::abs(a - b) <= kSameDepth * std::abs(b); }

}  // namespace

void AddDepthRanges(const std::vector<InterpretedSounding>& interpreted, Section& section,
                    std::vector<std::string>& messages) {
  std::map<std::string, const InterpretedSounding*> byBase;
  for (const InterpretedSounding& s : interpreted) byBase[BaseName(s.file)] = &s;
  for (SectionColumn& column : section.columns) {
    const auto found = byBase.find(BaseName(column.fileName));
    if (found == byBase.end()) continue;
    std::vector<const LayerValues*> interfaces;
    for (const LayerValues& layer : found->second->layers)
      if (layer.bottom) interfaces.push_back(&layer);
    if (interfaces.empty()) continue;
    // The column's depths are the file's, or in metres when the section turned feet into
    // metres; a two-layer model was saved with one interface more, below the real one.
    double scale = 0;
    for (double candidate : {1.0, kMetresPerFoot})
      if (column.depths.size() >= interfaces.size() && !column.depths.empty() &&
          Same(column.depths[0], *interfaces[0]->bottom * candidate))
        scale = candidate;
    bool same = scale > 0;
    for (std::size_t i = 0; same && i < interfaces.size(); ++i)
      same = Same(column.depths[i], *interfaces[i]->bottom * scale);
    if (!same) {
      messages.push_back("no depth ranges for " + column.fileName + ": its model is not the one " +
                         found->second->file + " has in the JSON file");
      continue;
    }
    for (const LayerValues* layer : interfaces)
      if (layer->bottomMin && layer->bottomMax)
        column.depthRanges.emplace_back(*layer->bottomMin * scale, *layer->bottomMax * scale);
  }
}

}  // namespace survey
