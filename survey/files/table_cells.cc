/*
 * Cuts the blanks off cell text and reads a cell as a number, whole or not at all.
 */
#include "survey/files/table_cells.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace survey {

std::string Trim(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

std::optional<double> CellNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod skips blanks before a number but not after it: " 7" gives 7, "7 " gives none.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace survey
