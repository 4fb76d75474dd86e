#pragma once

// The warning the keyboard entry and the editor share (the entry screens themselves are in
// steps.h).

namespace platform {
class Console;
}

namespace keltra {

/// Beeps and shows " Number of (a) is NOT EQUAL to number of APP.RHO!! " on row 24 until a key.
void CountMismatchWarning(platform::Console& console);

}  // namespace keltra
