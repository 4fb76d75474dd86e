/*
 * Turns a display letter into a set of graphics modes.
 */
#include "platform/machine.h"

namespace platform {

std::set<DisplayMode> modesForDisplay(std::string_view letter) {
  // Only the first character counts, in either case: "cga" gives the same set as "C".
  char c = letter.empty() ? 'E' : letter[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  switch (c) {
    case 'N': return {};
    case 'C': return {DisplayMode::kCga};
    case 'M': return {DisplayMode::kMono, DisplayMode::kCga};
    default: return {DisplayMode::kEga, DisplayMode::kMono, DisplayMode::kCga};
  }
}

}  // namespace platform
