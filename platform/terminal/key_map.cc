#include "platform/terminal/key_map.h"

#include <curses.h>

#include <array>
#include <utility>

#include "platform/devices.h"

namespace platform {

namespace {

// One table both lists the extended keys and gives their scan codes.
constexpr std::array<std::pair<int, int>, 12> kExtended{{
    {KEY_HOME, 71}, {KEY_UP, 72}, {KEY_PPAGE, 73}, {KEY_LEFT, 75}, {KEY_RIGHT, 77},
    {KEY_END, 79}, {KEY_DOWN, 80}, {KEY_NPAGE, 81}, {KEY_IC, 82}, {KEY_DC, 83},
    // Some terminals send these for Home and End on the editing pad.
    {KEY_FIND, 71}, {KEY_SELECT, 79},
}};

}  // namespace

std::string KeyTextFor(int code, bool keyCode) {
  if (keyCode) {
    if (code == KEY_ENTER) return key::kEnter;
    if (code == KEY_BACKSPACE) return key::kBackspace;
    if (code >= KEY_F(1) && code <= KEY_F(10)) return key::extended(59 + code - KEY_F(1));
    for (auto [curses, scan] : kExtended)
      if (curses == code) return key::extended(scan);
    return {};
  }
  if (code == '\r' || code == '\n') return key::kEnter;
  if (code == 8 || code == 127) return key::kBackspace;
  // The machine's keyboard has one byte per key; characters beyond it are not typed.
  if (code <= 0 || code > 126) return {};
  return std::string(1, static_cast<char>(code));
}

}  // namespace platform
