/*
 * Supplies, parses, writes and checks lists of contour values, held in a fixed array from position
 * 1 with a count. ParseContourValues takes items as they come without judging them, so
 * HoldsContourValues parses a text to see whether it has a usable value, and KeepValuesInOrder
 * cuts a list where it stops rising.
 */
#include "keltra/detail/contour_values.h"

#include <algorithm>

#include "keltra/detail/number_text.h"

namespace keltra {

namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool IsLineEnd(char ch) { return ch == '\r' || ch == '\n'; }

}  // namespace

ContourValues PresetContourValues() {
  static constexpr float kPresets[] = {1,   1.5, 2,    3,    4.5,  7,    10,   15,
                                       20,  30,  45,   70,   100,  150,  200,  300,
                                       450, 700, 1000, 1500, 2000, 3000, 4500, 7000};
  ContourValues contours;
  for (float value : kPresets) contours.values[static_cast<std::size_t>(++contours.count)] = value;
  return contours;
}

ContourValues ParseContourValues(std::string_view text) {
  ContourValues contours;
  std::size_t at = 0;
  // Text left over once the record is full is ignored.
  while (contours.count < kMaxContourValues) {
    // A number item skips blanks and line ends and runs to the next blank, comma or line end.
    while (at < text.size() && (IsBlank(text[at]) || IsLineEnd(text[at]))) ++at;
    if (at >= text.size() || text[at] == '\x1a') break;  // the end of the file (or its DOS mark)
    std::size_t start = at;
    while (at < text.size() && !IsBlank(text[at]) && !IsLineEnd(text[at]) && text[at] != ',') ++at;
    // The item is empty when a comma stands where a number should start: "1,,2" gives three items.
    // The comma is then consumed below, so each pass moves forward.
    float value = keltra::ValueOf(text.substr(start, at - start));
    // The separator after the item: blanks, then at most one comma.
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at < text.size() && text[at] == ',') ++at;
    contours.values[static_cast<std::size_t>(++contours.count)] = value;
  }
  return contours;
}

std::string ContourValuesText(const ContourValues& contours) {
  std::string text;
  const int count = contours.count < 0 ? 0 : std::min<int>(contours.count, kMaxContourValues);
  for (int k = 1; k <= count; ++k) {
    text += keltra::FormatNumber(contours.values[static_cast<std::size_t>(k)]);
    text += "\r\n";
  }
  return text;
}

bool HoldsContourValues(std::string_view text) {
  // Without the mark, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find('\x1a'));
  // Bytes above 127 fail whether char is signed (below ' ') or unsigned (above '~').
  for (char ch : text)
    if (!IsBlank(ch) && !IsLineEnd(ch) && (ch < ' ' || ch > '~')) return false;
  const ContourValues contours = ParseContourValues(text);
  for (int k = 1; k <= contours.count; ++k)
    if (contours.values[static_cast<std::size_t>(k)] > 0) return true;
  return false;
}

// Cuts at the first drop and returns whether it did: 1, 5, 5, 3, 9 keeps 1, 5, 5, and the 9 goes
// too although it is larger. Equal neighbours stay.
bool KeepValuesInOrder(ContourValues& contours) {
  for (int k = 2; k <= contours.count; ++k) {
    if (contours.values[static_cast<std::size_t>(k)] <
        contours.values[static_cast<std::size_t>(k - 1)]) {
      contours.count = static_cast<std::int16_t>(k - 1);
      return true;
    }
  }
  return false;
}

}  // namespace keltra
