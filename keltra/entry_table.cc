/*
 * Draws the sounding's two lists as one numbered table and tells the editor where each entry
 * stands on the screen. Drawing and lookup share the same row, group and column rules, so a change
 * to the layout must keep both in step.
 */
#include "keltra/entry_table.h"

#include <algorithm>
#include <array>

#include "kelsub/console_routines.h"
#include "keltra/detail/number_text.h"
#include "keltra/entry_text.h"

namespace keltra {

using kelsub::PrintAt;

namespace {

constexpr std::array<int, 3> kSpacingColumns = {6, 32, 58};
constexpr std::array<int, 3> kResistivityColumns = {18, 43, 68};

/// Rows 4..18 of the group that holds element i (1..45) of a list.
int RowOf(int i) { return (i - 1) % 15 + 4; }
// Each group is 15 rows: element 17 stands in group 1 on row 5, and element 45 in group 2 on row
// 18.
int GroupOf(int i) { return (i - 1) / 15; }

void ListColumn(platform::Console& c, const keltra::PointArray& values, int count, int firstEntry,
                const std::array<int, 3>& columns) {
  for (int i = 1; i <= std::min(count, keltra::kMaxPoints); ++i) {
    const int column = columns[GroupOf(i)];
    c.locate(RowOf(i), column - 4);
    PrintIn(c, keltra::FormatNumber(static_cast<float>(firstEntry + i - 1)), platform::kCyan,
            platform::kBlue);
    c.locate(RowOf(i), column);
    kelsub::PrintHighlighted(c, keltra::FormatNumber(values[i]));
  }
}

}  // namespace

std::int16_t ShowEntryTable(Keltra& k) {
  platform::Console& c = k.machine.console;
  const keltra::Sounding& s = k.sounding;
  kelsub::TextScreen(c);
  PrintAt(c, 2, 3, "#");
  c.locate(2, 5);
  kelsub::PrintHighlighted(c, " (a) ");
  ListColumn(c, s.spacings, s.pointCount, 1, kSpacingColumns);
  PrintAt(c, 2, 16, "#");
  c.locate(2, 18);
  kelsub::PrintHighlighted(c, " APP.RHO ");
  ListColumn(c, s.resistivities, s.resistivityCount, s.pointCount + 1, kResistivityColumns);
  return static_cast<std::int16_t>(s.pointCount + s.resistivityCount);
}

ScreenPosition EntryPosition(int entry, int pointCount) {
  const bool spacing = entry <= pointCount;
  // With 12 spacings, entry 30 is resistivity 18, at row 6 and column 44. The clamp keeps the
  // group within the three columns for an entry out of range.
  const int i = std::clamp(spacing ? entry : entry - pointCount, 1, keltra::kMaxPoints);
  const auto& columns = spacing ? kSpacingColumns : kResistivityColumns;
  return {RowOf(i), columns[GroupOf(i)] + 1};
}

}  // namespace keltra
