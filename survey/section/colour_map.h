#pragma once

#include <cstdint>
#include <string>

namespace survey {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

/// The viridis colour map (perceptually uniform, readable in grey and by most colour-blind
/// readers), from dark blue-violet at 0 to yellow at 1; t is held to 0..1.
Rgb Viridis(double t);

/// "#rrggbb".
std::string HexColour(Rgb colour);

}  // namespace survey
