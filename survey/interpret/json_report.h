#pragma once

// The results of a survey as JSON, for other programs: an array with an object per sounding.

#include <span>
#include <string>

#include "survey/interpret/sounding_interpretation.h"

namespace survey {

/// Each sounding as {file, title, method, status, message, points, rms_percent,
/// exact_rms_percent, layers}; layers from the surface down as {resistivity, resistivity_min,
/// resistivity_max, bottom, bottom_min, bottom_max, unbounded} in ohm-m and metres (or the
/// sounding's unit) below the surface. The last layer's bottoms and the smooth method's ranges
/// are null; `unbounded` names the sides of the ranges that reached the search's limit. A
/// figure a failed sounding has not got is null. Each object ends with `options`, what
/// `command` made its model with: {layers ("auto", a count, or null for the smooth method),
/// layers_per_cycle, shift (null: searched), bottom (ohm-m; null: free), metres}.
std::string FormatJson(std::span<const SoundingResult> results, const InterpretCommand& command);

}  // namespace survey
