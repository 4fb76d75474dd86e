#include "survey/section/section_ranges.h"

#include <algorithm>
#include <map>
#include <optional>

#include "keltra/arithmetic.h"
#include "keltra/ascii.h"

namespace survey {

namespace {

constexpr double kMetresPerFoot = kelsub::kMetresPerFootExact;

std::string BaseName(const std::string& file) {
  return kelsub::AsciiUpper(file.substr(0, file.find('.')));
}

}  // namespace

void AddDepthRanges(const std::vector<InterpretedSounding>& interpreted, Section& section,
                    std::vector<std::string>& messages) {
  std::map<std::string, const InterpretedSounding*> byBase;
  for (const InterpretedSounding& s : interpreted) byBase[BaseName(s.file)] = &s;
  for (SectionColumn& column : section.columns) {
    const auto found = byBase.find(BaseName(column.fileName));
    if (found == byBase.end()) continue;
    const std::vector<LayerValues>& told = found->second->layers;
    if (std::none_of(told.begin(), told.end(), [](const LayerValues& l) { return l.bottom; }))
      continue;
    // The column's depths are the file's, or in metres when the section turned feet into
    // metres; its layers are the file's parts, joined as interpret saved them.
    std::vector<LayerValues> parts(column.resistivities.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      parts[i].resistivity = column.resistivities[i];
      if (i < column.depths.size()) parts[i].bottom = column.depths[i];
    }
    std::optional<double> scale;
    for (double candidate : {1.0, kMetresPerFoot})
      if (!scale && SameLayers(parts, told, 1 / candidate)) scale = candidate;
    if (!scale) {
      messages.push_back("no depth ranges for " + column.fileName + ": its model is not the one " +
                         found->second->file + " has in the JSON file");
      continue;
    }
    for (const LayerValues& layer : told)
      if (layer.bottom && layer.bottomMin && layer.bottomMax)
        column.depthRanges.emplace_back(*layer.bottomMin * *scale, *layer.bottomMax * *scale);
  }
}

}  // namespace survey
