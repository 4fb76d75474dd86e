/*
 * Prints short texts in chosen colours and judges the lines typed at the prompts. Cursor position
 * and colours live in the console, so PrintIn reads the pair in force before changing it. On the
 * reading side TrimBlanks serves both IsOneNumber and IsEndMark, and TypedValue converts a line
 * only once IsOneNumber has accepted it.
 */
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

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// The end of the run of digits from `i`, and how many there were.
std::size_t SkipDigits(std::string_view text, std::size_t i, std::size_t& digits) {
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  return i;
}

}  // namespace

bool IsOneNumber(std::string_view line) {
  const std::string_view text = TrimBlanks(line);
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  i = SkipDigits(text, i, digits);
  // The digit count runs on across the point, so "5." and ".5" both pass with one digit, while "."
  // alone ends with none and is refused.
  if (i < text.size() && text[i] == '.') i = SkipDigits(text, i + 1, digits);
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    i = SkipDigits(text, i, exponentDigits);
    if (exponentDigits == 0) return false;
  }
  // Anything left over refuses the line: in "2,5" the scan stops at index 1 of 3.
  return i == text.size();
}

float TypedValue(std::string_view line) {
  // A typed 0 and a refused line give the same result; a caller that must tell them apart asks
  // IsOneNumber first, as ReadOption does.
  if (!IsOneNumber(line)) return 0.0f;
  const float value = keltra::ValueOf(line);
  return std::isfinite(value) ? value : 0.0f;
}

std::string_view TrimBlanks(std::string_view line) {
  const auto first = line.find_first_not_of(' ');
  // On a blank line `first` is npos, and substr would throw.
  if (first == std::string_view::npos) return {};
  const auto last = line.find_last_not_of(' ');
  return line.substr(first, last - first + 1);
}

// The text is compared, not the value: "00" and "0.0" do not end a list.
bool IsEndMark(std::string_view line) { return TrimBlanks(line) == "0"; }

bool StartsWithNonZeroDigit(std::string_view line) {
  return !line.empty() && line[0] >= '1' && line[0] <= '9';
}

}  // namespace keltra
