#include "mordax/contour_table.h"

#include <algorithm>
#include <string>

#include "kelsub/console_routines.h"
#include "keltra/detail/number_text.h"
#include "mordax/error_handler.h"

namespace mordax {

using keltra::kMaxCurvePoints;
using keltra::kMaxFound;

namespace {

constexpr char kRowTemplate[] = "   #####.#     #####.#";
constexpr char kLastDepthTemplate[] = "   LAST DEPTH = #####.#";
constexpr char kDepthHeader[] = "    DEPTH IN    CONTOUR";
// The title line keeps to one screen row, so the table below stays in place.
constexpr std::size_t kTitleWidth = 76;

std::string UnitHeader(const MordaxState& state) { return "     " + state.unit + "      VALUE"; }

std::string TableRow(const MordaxState& state, int i) {
  auto at = static_cast<std::size_t>(i);
  return keltra::FormatTemplate(kRowTemplate, {state.found.depths[at], state.found.values[at]});
}

std::string CutOffNote() {
  return " ONLY THE FIRST " + std::to_string(kMaxFound) + " DEPTHS ARE LISTED ";
}

// Results first..min(first + 35, count) on one screen.
void ShowScreen(Mordax& mordax, int first) {
  const MordaxState& state = mordax.state;
  platform::Console& console = mordax.machine.console;
  const int count = state.found.count;
  const int last = std::min(first + kScreenRows - 1, count);
  kelsub::TextScreen(console);
  console.printLine("    " + state.title.substr(0, kTitleWidth));
  console.printLine();
  console.printLine(kDepthHeader);
  console.printLine(UnitHeader(state));
  console.printLine();
  for (int i = first; i <= std::min(first + kColumnRows - 1, last); ++i)
    console.printLine(TableRow(state, i));
  if (last >= first + kColumnRows) {
    kelsub::PrintAt(console, 3, 40, kDepthHeader);
    kelsub::PrintAt(console, 4, 40, UnitHeader(state));
    for (int i = first + kColumnRows; i <= last; ++i)
      kelsub::PrintAt(console, i - first + 1 - kColumnRows + 5, 40, TableRow(state, i));
  }
  if (last == count && state.found.cutOff) kelsub::PrintCentred(console, 24, CutOffNote());
}

// Returns whether the printer's error handler took over the screen.
bool PrintTable(Mordax& mordax) {
  const MordaxState& state = mordax.state;
  const std::string lastDepth = keltra::FormatTemplate(
      kLastDepthTemplate, {state.curve.depths[static_cast<std::size_t>(
                              std::clamp<int>(state.curve.pointCount, 0, kMaxCurvePoints))]});
  bool handled = false;
  auto print = [&](std::string_view line) { handled = PrintWithRetry(mordax, line) || handled; };
  // A printer that takes the table as one job may refuse it only at its end; the whole table is
  // then printed again after the message.
  for (;;) {
    print("");
    print(lastDepth);
    print("");
    print("");
    print("    " + state.title);
    print("");
    print(kDepthHeader);
    print(UnitHeader(state));
    print("");
    for (int i = 1; i <= state.found.count; ++i) print(TableRow(state, i));
    if (state.found.cutOff) print(CutOffNote());
    print("");
    print(lastDepth);
    if (EndListing(mordax)) return handled;
    handled = true;
  }
}

}  // namespace

void ShowContourDepths(Mordax& mordax) {
  mordax.machine.console.setScreenName("ShowContourDepths");
  ShowScreen(mordax, 1);
  // A printer failure showed its own message: bring the table back.
  if (mordax.state.printerOutput && PrintTable(mordax)) ShowScreen(mordax, 1);
  for (int first = 1 + kScreenRows; first <= mordax.state.found.count; first += kScreenRows) {
    kelsub::PressAnyKey(mordax.machine.console);
    ShowScreen(mordax, first);
  }
}

}  // namespace mordax
