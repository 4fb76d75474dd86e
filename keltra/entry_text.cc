#include "keltra/entry_text.h"

#include <cmath>

#include "kelsub/console_routines.h"
#include "keltra/detail/number_text.h"
#include "platform/console.h"

namespace keltra {

void PrintMenuLine(platform::Console& console, int row, int column,
                   std::initializer_list<MenuPiece> pieces) {
  console.locate(row, column);
  for (const MenuPiece& piece : pieces) {
    if (piece.highlighted) {
      kelsub::PrintHighlighted(console, piece.text);
    } else {
      console.print(piece.text);
    }
  }
}

void LowerRowsWarning(platform::Console& console, std::string_view text) {
  console.beep();
  kelsub::ClearLowerRows(console);
  kelsub::PrintCentred(console, 24, text);
  kelsub::PressAnyKey(console);
  kelsub::ClearLowerRows(console);
}

void PrintIn(platform::Console& console, std::string_view text, std::uint8_t fg, std::uint8_t bg) {
  const std::uint8_t oldFg = console.foreground();
  const std::uint8_t oldBg = console.background();
  console.setColours(fg, bg);
  console.print(text);
  console.setColours(oldFg, oldBg);
}

void PrintInverse(platform::Console& console, std::string_view text) {
  PrintIn(console, text, platform::kBlack, platform::kWhite);
}

float TypedValue(std::string_view line) {
  const float value = keltra::ValueOf(line);
  return std::isfinite(value) ? value : 0.0f;
}

std::string_view TrimBlanks(std::string_view line) {
  const auto first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = line.find_last_not_of(' ');
  return line.substr(first, last - first + 1);
}

bool IsEndMark(std::string_view line) { return TrimBlanks(line) == "0"; }

bool StartsWithNonZeroDigit(std::string_view line) {
  return !line.empty() && line[0] >= '1' && line[0] <= '9';
}

}  // namespace keltra
