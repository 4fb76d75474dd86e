#include "survey/section/section_ranges.h"

#include <algorithm>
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

// A layer whose resistivity's range the search could not close on a side is not resolved: each
// part of the column's model of its resistivity is marked so.
void MarkOpenRanges(const std::vector<LayerValues>& layers, SectionColumn& column) {
  column.unresolved.resize(column.resistivities.size(), false);
  for (const LayerValues& layer : layers) {
    const bool open =
        std::any_of(layer.unbounded.begin(), layer.unbounded.end(), [](const std::string& side) {
          return side == "resistivity_min" || side == "resistivity_max";
        });
    if (!open) continue;
    for (std::size_t i = 0; i < column.resistivities.size(); ++i)
      if (Same(column.resistivities[i], layer.resistivity)) column.unresolved[i] = true;
  }
}

}  // namespace

void AddDepthRanges(const std::vector<InterpretedSounding>& interpreted, Section& section,
                    std::vector<std::string>& messages) {
  std::map<std::string, const InterpretedSounding*> byBase;
  for (const InterpretedSounding& s : interpreted) byBase[BaseName(s.file)] = &s;
  for (SectionColumn& column : section.columns) {
    if (column.failed) continue;
    const auto found = byBase.find(BaseName(column.fileName));
    if (found == byBase.end()) continue;
    MarkOpenRanges(found->second->layers, column);
    std::vector<const LayerValues*> interfaces;
    for (const LayerValues& layer : found->second->layers)
      if (layer.bottom) interfaces.push_back(&layer);
    if (interfaces.empty()) continue;
    // The column's depths are the file's, or in metres when the section turned feet into
    // metres. The LYR file holds each interface among depths of its own (the thin parts of
    // the layers beside it), so each interface is looked for in order among the column's
    // depths.
    bool same = false;
    double scale = 0;
    for (double candidate : {1.0, kMetresPerFoot}) {
      std::size_t at = 0;
      bool all = true;
      for (const LayerValues* layer : interfaces) {
        while (at < column.depths.size() && !Same(column.depths[at], *layer->bottom * candidate))
          ++at;
        if (at == column.depths.size()) {
          all = false;
          break;
        }
        ++at;
      }
      if (all) {
        same = true;
        scale = candidate;
        break;
      }
    }
    if (!same) {
      messages.push_back("no depth ranges for " + column.fileName + ": its model is not the one " +
                         found->second->file + " has in the JSON file");
      continue;
    }
    for (const LayerValues* layer : interfaces)
      if (layer->bottomMin && layer->bottomMax)
        column.depthRanges.emplace_back(*layer->bottomMin * scale, *layer->bottomMax * scale);
    const InterpretedSounding& s = *found->second;
    if (s.doiMetres) {
      column.visibleDepth =
          section.depthUnit == DepthUnit::kFeet ? *s.doiMetres / kMetresPerFoot : *s.doiMetres;
      column.seenFromModel = true;
    }
    if (s.method == "line") {
      section.lineModel = true;
      for (const LayerValues* layer : interfaces) {
        column.interfaces.push_back(*layer->bottom * scale);
        if (std::find(layer->priors.begin(), layer->priors.end(), "bottom") != layer->priors.end())
          column.priorDepths.push_back(*layer->bottom * scale);
      }
    }
  }
}

}  // namespace survey
