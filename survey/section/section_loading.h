#pragma once

// The section's columns from a survey directory: each LYR model read as MORDAX reads it, its
// contour depths found by MORDAX's own code, and its sounding read again for how deep it sees
// and how well the model fits it.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "keltra/detail/contour_curve.h"
#include "survey/files/survey_directory.h"
#include "survey/section/section.h"

namespace survey {

/// Reads the LYR models of the directory of `files` in order of sounding number (or of
/// distance when `positions` maps sounding numbers to metres). Models that cannot be read, that
/// MORDAX refuses, or that have no position are left out, each with a line in `messages` that
/// starts "left out"; a model drawn although its sounding is newer, fails now or is missing, or
/// one standing where another does, is a warning line.
Section LoadSection(const SurveyFiles& files, const std::string& directoryName,
                    const keltra::ContourValues& contours,
                    const std::optional<std::map<std::string, double>>& positions,
                    std::vector<std::string>& messages);

}  // namespace survey
