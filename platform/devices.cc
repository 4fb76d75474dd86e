#include "platform/devices.h"

namespace platform::key {

std::string extended(int scanCode) {
  std::string k(1, '\0');
  k += static_cast<char>(scanCode);
  return k;
}

}  // namespace platform::key
