/*
 * Turns the text of a positions file into a map from sounding number to distance, in one pass that
 * throws at the first line it cannot take.
 */
#include "survey/section/section_positions.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "keltra/detail/ascii.h"
#include "survey/files/table_cells.h"

namespace survey {

std::map<std::string, double> ParsePositions(const std::string& text) {
  std::map<std::string, double> positions;
  std::size_t start = 0;
  int lineNumber = 0;
  bool first = true;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(std::string_view(text).substr(start, end - start));
    // Moved on before any continue, so that skipped lines cannot stall the loop.
    start = end + 1;
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t comma = line.find(',');
    const std::string number =
        keltra::KeepLettersDigits(comma == std::string::npos ? line : line.substr(0, comma));
    const std::optional<double> distance =
        comma == std::string::npos ? std::nullopt : CellNumber(Trim(line.substr(comma + 1)));
    // Blank and comment lines do not use up the first place, so a header may follow them. The same
    // text on a later line throws.
    const bool header = first && !distance;
    first = false;
    if (header) continue;
    if (number.empty() || !distance)
      throw std::runtime_error("line " + std::to_string(lineNumber) +
                               ": expected number,distance_m");
    // emplace keeps the earlier entry and reports the clash, which is compared on the number after
    // KeepLettersDigits.
    if (!positions.emplace(number, *distance).second)
      throw std::runtime_error("line " + std::to_string(lineNumber) + ": sounding " + number +
                               " given twice");
  }
  return positions;
}

}  // namespace survey
