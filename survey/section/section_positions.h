#pragma once

// Where the soundings stand along the profile: the positions file.

#include <map>
#include <string>

namespace survey {

/// Reads "number,distance_m" lines; blank lines, lines starting with "#" and a first line whose
/// distance is not a number (a header) are skipped. Throws std::runtime_error naming the line
/// of anything else that is not a number and a distance, or a number given twice.
std::map<std::string, double> ParsePositions(const std::string& text);

}  // namespace survey
