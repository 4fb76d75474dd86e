#pragma once

#include <string>

namespace platform {

/// The key text for what the curses key reader returned: a key code (KEY_UP and the like) when
/// `keyCode`, otherwise a character. Enter (CR, LF, keypad Enter) is "\r", Backspace (BS, DEL,
/// KEY_BACKSPACE) is "\b", extended keys are code 0 plus the scan code. "" for keys the machine
/// does not have, which are then ignored.
std::string KeyTextFor(int code, bool keyCode);

}  // namespace platform
