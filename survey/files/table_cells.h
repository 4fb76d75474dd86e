#pragma once

// The cells of the small comma-separated files keltra-survey is given beside a survey (positions,
// priors).

#include <optional>
#include <string>
#include <string_view>

namespace survey {

/// The text without the blanks before and after it.
std::string Trim(std::string_view text);

/// The number a whole cell holds; none for an empty cell, one with anything after its number, or
/// a number that is not finite.
std::optional<double> CellNumber(const std::string& text);

}  // namespace survey
