#pragma once

#include "mordax/program.h"

namespace mordax {

/// Rows of the table on one screen: two columns of 18.
constexpr int kColumnRows = 18;
constexpr int kScreenRows = 2 * kColumnRows;

/// Shows the found depths under the model's title and unit: rows 6 to 23, the 19th to 36th result
/// in a second column at column 40 under its own headers. More than 36 results go on further
/// screens of the same layout, one key press apart. With printer output the whole table is also
/// printed in one column, between two "   LAST DEPTH = #####.#" lines.
void ShowContourDepths(Mordax& mordax);

}  // namespace mordax
