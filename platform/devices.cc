/*
 * Tests and builds key texts, telling plain keys from extended ones by length.
 */
#include "platform/devices.h"

namespace platform {

bool IsMachineKey(std::string_view text) {
  if (text.size() == 1) return static_cast<unsigned char>(text[0]) < 128;
  return text.size() == 2 && text[0] == '\0';
}

namespace key {

std::string extended(int scanCode) {
  // Built by count, because a literal "\0" would give an empty string.
  std::string k(1, '\0');
  k += static_cast<char>(scanCode);
  return k;
}

}  // namespace key

}  // namespace platform
