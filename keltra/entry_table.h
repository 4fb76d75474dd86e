#pragma once

// The table of all entries of the current sounding, numbered as the editor addresses them:
// spacings 1..pointCount, then resistivities pointCount + 1 .. pointCount + resistivityCount.

#include <cstdint>

#include "keltra/program.h"

namespace keltra {

/// Clears the screen (TextScreen) and lists both lists in groups of 15: entry numbers in cyan on
/// blue four columns left of each value, values highlighted in free format. Returns the highest
/// entry number, pointCount + resistivityCount. An empty list shows only its header.
std::int16_t ShowEntryTable(Keltra& k);

struct ScreenPosition {
  int row = 0;
  int column = 0;
};

/// Where entry `entry` (1..highest) is edited in place: the first character of its value, one
/// column right of the table's value column.
ScreenPosition EntryPosition(int entry, int pointCount);

}  // namespace keltra
