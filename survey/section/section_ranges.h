#pragma once

// The depth ranges of the blocky method, read from the JSON that `interpret --json` wrote, laid
// on the section's columns.

#include <string>
#include <vector>

#include "survey/interpret/interpretation_json.h"
#include "survey/section/section.h"

namespace survey {

/// The column's model as whole layers: the parts of one layer that a blocky fit's LYR file holds
/// joined again (WholeLayers), depths in the column's unit.
std::vector<LayerValues> WholeLayersOf(const SectionColumn& column);

/// Gives each column whose sounding the JSON holds the ranges of its interfaces, in the column's
/// unit, and its model's depth of investigation as what it sees; a line model's columns get its
/// interfaces and the depths its priors set, and the section is marked a line's. A sounding whose
/// JSON model is not its LYR file's (the interfaces differ: the LYR file was made again since) gets
/// none, with a line in `messages`.
void AddDepthRanges(const std::vector<InterpretedSounding>& interpreted, Section& section,
                    std::vector<std::string>& messages);

}  // namespace survey
