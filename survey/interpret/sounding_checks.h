#pragma once

// What keltra-survey checks in a sounding before it digitizes it, beyond what KELTRA's own
// reading does: the unit line in any of its usual words, values above 0, spacings that rise, and
// readings repeated at one spacing (field overlaps) averaged.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keltra/detail/sounding.h"
#include "keltra/engine_error.h"

namespace survey {

/// The unit a sounding file's unit line names: FEET, FT, METERS, METRES or M in any letter case,
/// blanks around it allowed; none for any other line.
std::optional<keltra::LengthUnit> UnitOfLine(std::string_view line);

/// UnitOfLine's unit; throws SoundingFailure quoting any other line.
keltra::LengthUnit UnitOfLineOrFailure(std::string_view line);

/// Checks points 1..pointCount of the field arrays (`spacings`, `resistivities`), in `unit`, and
/// averages readings at one spacing into one point (the geometric mean of their resistivities).
/// Returns a sentence for each change made; throws SoundingFailure, in words, for values that are
/// not above 0 or spacings that go down.
std::vector<std::string> TidyFieldPoints(keltra::Sounding& sounding, keltra::LengthUnit unit);
/// The same on points held in vectors, of any number.
std::vector<std::string> TidyFieldPoints(std::vector<float>& spacings,
                                         std::vector<float>& resistivities,
                                         keltra::LengthUnit unit);

/// What made the engine give up, as a sentence for the message column.
std::string EngineFailureInWords(const keltra::EngineError& error);

}  // namespace survey
