#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keltra/detail/arithmetic.h"
#include "keltra/detail/spline.h"
#include "platform/console.h"
#include "platform/devices.h"

namespace kelsub {

using keltra::SplineReport;

/// The normal pair (white on blue) and the highlighted pair (black on white) of every screen.
inline constexpr std::uint8_t kNormalForeground = 7, kNormalBackground = 1;
inline constexpr std::uint8_t kHighlightForeground = 0, kHighlightBackground = 7;

/// Text mode, normal pair, whole screen cleared to blue, cursor at row 1 column 1. Every way back
/// from a plot to the menus goes through here.
void TextScreen(platform::Console& console);

/// Prints `text` at the cursor in the highlighted pair, leaving the cursor just right of it; the
/// normal pair is in force afterwards.
void PrintHighlighted(platform::Console& console, std::string_view text);

/// Prints `text` at (row, column) in the colours in force, without ending the line.
void PrintAt(platform::Console& console, int row, int column, std::string_view text);

/// Highlighted text on `row`, starting at column (80 - length) / 2 rounded half to even. A text
/// longer than 78 characters starts at column 1.
void PrintCentred(platform::Console& console, std::int16_t row, std::string_view text);

/// The spline's refusals as the digitizing screen shows them: a line at the cursor.
class ConsoleSplineReport : public SplineReport {
 public:
  explicit ConsoleSplineReport(platform::Console& console) : console_(console) {}
  void error(std::string_view message) override { console_.printLine(message); }

 private:
  platform::Console& console_;
};

/// Blanks columns 1..79 of `row` in the colours in force; column 80 keeps what it showed.
void ClearRow(platform::Console& console, std::int16_t row);

/// Normal pair, then rows 21..25 cleared with ClearRow (the prompt rows of the entry screens).
void ClearLowerRows(platform::Console& console);

/// Blanks columns 1..78 of row 25, shows " Press Any Key to Continue " centred there and waits
/// for one key (an extended key counts as one), which is discarded.
void PressAnyKey(platform::Console& console);

/// Waits for Esc, Enter or a letter; letters come back upper-case. Any other key (digits, blanks,
/// punctuation, extended keys) beeps and is ignored.
std::string ReadLetterKey(platform::Console& console);

/// Shows " Please Press Appropriate Number " at row 25 column 26 and waits for a digit
/// key 1..count; any other key beeps and the prompt is shown again.
std::int16_t ChooseNumber(platform::Console& console, std::int16_t count);

/// The answer to a question of the Y/N/Esc kind.
enum class Answer : std::uint8_t { kYes, kNo, kEsc };

/// Waits for "Y", "N" or Esc (through ReadLetterKey) and returns which; other keys, Enter
/// included, beep and are ignored.
Answer AskYesNo(platform::Console& console);

/// Returns once the clock has advanced by at least `seconds`, across midnight too. The wait sleeps
/// on the clock rather than spinning.
void Delay(platform::Clock& clock, float seconds);

}  // namespace kelsub
