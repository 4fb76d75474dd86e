#include "survey/section/section_ranges.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "keltra/detail/arithmetic.h"
#include "keltra/detail/ascii.h"

namespace survey {

namespace {

constexpr double kMetresPerFoot = keltra::kMetresPerFootExact;

std::string BaseName(const std::string& file) {
  return keltra::AsciiUpper(file.substr(0, file.find('.')));
}

// A JSON's resistivity and one of its LYR file agree to the file's single precision and rounding.
bool Same(double a, double b) { return std::abs(a - b) <= 1e-5 * std::abs(b); }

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

std::vector<LayerValues> WholeLayersOf(const SectionColumn& column) {
  std::vector<LayerValues> parts(column.resistivities.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    parts[i].resistivity = column.resistivities[i];
    if (i < column.depths.size()) parts[i].bottom = column.depths[i];
  }
  return WholeLayers(parts);
}

void AddDepthRanges(const std::vector<InterpretedSounding>& interpreted, Section& section,
                    std::vector<std::string>& messages) {
  std::map<std::string, const InterpretedSounding*> byBase;
  for (const InterpretedSounding& s : interpreted) byBase[BaseName(s.file)] = &s;
  for (SectionColumn& column : section.columns) {
    if (column.failed) continue;
    const auto found = byBase.find(BaseName(column.fileName));
    if (found == byBase.end()) continue;
    MarkOpenRanges(found->second->layers, column);
    const std::vector<LayerValues>& told = found->second->layers;
    if (std::none_of(told.begin(), told.end(), [](const LayerValues& l) { return l.bottom; }))
      continue;
    // The column's depths are the file's, or in metres when the section turned feet into
    // metres; its layers are the file's parts, joined as interpret saved them.
    const std::vector<LayerValues> whole = WholeLayersOf(column);
    std::optional<double> scale;
    for (double candidate : {1.0, kMetresPerFoot})
      if (!scale && SameLayers(whole, told, 1 / candidate)) scale = candidate;
    if (!scale) {
      messages.push_back("no depth ranges for " + column.fileName + ": its model is not the one " +
                         found->second->file + " has in the JSON file");
      continue;
    }
    for (const LayerValues& layer : told)
      if (layer.bottom && layer.bottomMin && layer.bottomMax)
        column.depthRanges.emplace_back(*layer.bottomMin * *scale, *layer.bottomMax * *scale);
    const InterpretedSounding& s = *found->second;
    if (s.doiMetres) {
      column.visibleDepth =
          section.depthUnit == DepthUnit::kFeet ? *s.doiMetres / kMetresPerFoot : *s.doiMetres;
      column.seenFromModel = true;
    }
    if (s.method == "line") {
      section.lineModel = true;
      for (const LayerValues& layer : told) {
        if (!layer.bottom) continue;
        column.interfaces.push_back(*layer.bottom * *scale);
        if (std::find(layer.priors.begin(), layer.priors.end(), "bottom") != layer.priors.end())
          column.priorDepths.push_back(*layer.bottom * *scale);
      }
    }
  }
}

}  // namespace survey
