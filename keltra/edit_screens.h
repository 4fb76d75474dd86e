#pragma once

// The small pieces of the editing screens (EditMenu and its prompts, steps.h).

#include <string_view>

namespace platform {
class Console;
}

namespace keltra {

/// Beeps and shows " THERE IS NO SUCH NUMBER!. " on row 24 until a key.
void NoSuchNumber(platform::Console& console);

/// The entry number a typed line gives: its first character must be a digit 1 to 9; the value is
/// rounded to the nearest whole number (halves to even). Returns 0 when refused.
int EntryNumber(std::string_view line);

}  // namespace keltra
