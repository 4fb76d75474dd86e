#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>

#include "keltra/detail/contour_values.h"
#include "survey/command_line.h"

namespace survey {

/// The contour values as MORDAX takes them: the file named, else "contval.dat" in the working
/// directory, else the presets. One that holds no contour values (keltra::HoldsContourValues; a
/// directory, a file too large) gives the presets with a line on `err`. False, with a line on
/// `err`, when the file cannot be read.
bool ContourValuesFor(const std::string& contoursPath, keltra::ContourValues& contours,
                      std::ostream& err);

/// The positions file named (none when the name is empty). False, with a line on `err`, when it
/// cannot be read or holds what is no position.
bool PositionsFor(const std::string& positionsPath,
                  std::optional<std::map<std::string, double>>& positions, std::ostream& err);

/// `section DIR -o FILE`: the LYR models of DIR drawn as one section. Messages go to `err`.
/// Returns 0 when the section was written from every model, 1 when a model was left out (the
/// section is still written) or nothing could be drawn, 2 when DIR is not a directory.
int RunSection(const SectionCommand& command, std::ostream& err);

}  // namespace survey
