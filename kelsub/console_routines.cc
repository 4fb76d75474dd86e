/*
 * Writes prompts on an 80-column text console, reads keys and waits on a clock. Colours are state
 * of the console, so PrintHighlighted puts the normal pair back for whatever prints next.
 * ReadLetterKey, ChooseNumber and AskYesNo beep and loop until they get a key they accept.
 */
#include "kelsub/console_routines.h"

#include <cmath>

#include "keltra/detail/ascii.h"
#include "keltra/detail/number_text.h"
#include "platform/error.h"
#include "platform/screen.h"

namespace kelsub {

using keltra::AsciiUpper;
using keltra::RoundToInteger;

namespace {

constexpr char kEsc = 27;
constexpr char kEnter = 13;

void SelectNormal(platform::Console& console) {
  console.setColours(kNormalForeground, kNormalBackground);
}

}  // namespace

void TextScreen(platform::Console& console) {
  console.setMode(platform::DisplayMode::kText);
  // The colours come before the clear, which fills the screen with the background in force.
  SelectNormal(console);
  console.clear();
  console.locate(1, 1);
}

void PrintAt(platform::Console& console, int row, int column, std::string_view text) {
  console.locate(row, column);
  console.print(text);
}

void PrintHighlighted(platform::Console& console, std::string_view text) {
  console.setColours(kHighlightForeground, kHighlightBackground);
  console.print(text);
  SelectNormal(console);
}

void PrintCentred(platform::Console& console, std::int16_t row, std::string_view text) {
  float centre = (80.0f - static_cast<float>(text.size())) / 2.0f;
  // The 27 characters of the PressAnyKey prompt give 26.5, which rounds to column 26.
  int column = RoundToInteger(centre);
  console.locate(row, column < 1 ? 1 : column);
  PrintHighlighted(console, text);
}

void ClearRow(platform::Console& console, std::int16_t row) {
  console.locate(row, 1);
  console.print(std::string(79, ' '));
}

void ClearLowerRows(platform::Console& console) {
  SelectNormal(console);
  for (std::int16_t row = 21; row <= 25; ++row) ClearRow(console, row);
}

void PressAnyKey(platform::Console& console) {
  console.locate(25, 1);
  // PrintCentred covers only its own text, so older text beside it has to be blanked first.
  console.print(std::string(78, ' '));
  PrintCentred(console, 25, " Press Any Key to Continue ");
  console.waitKey();
}

std::string ReadLetterKey(platform::Console& console) {
  for (;;) {
    std::string key = console.waitKey();
    // An extended key's text is not one character long, so it fails both tests and beeps.
    if (key.size() == 1 && (key[0] == kEsc || key[0] == kEnter)) return key;
    if (key.size() == 1) {
      const char c = AsciiUpper(key[0]);
      if (c >= 'A' && c <= 'Z') return std::string(1, c);
    }
    console.beep();
  }
}

std::int16_t ChooseNumber(platform::Console& console, std::int16_t count) {
  for (;;) {
    // Printing moves the cursor, so each pass has to place it again.
    console.locate(25, 26);
    PrintHighlighted(console, " Please Press Appropriate Number ");
    std::string key = console.waitKey();
    // The numeric value of a key text: its digit, or 0 for any other key.
    int value = key.size() == 1 && key[0] >= '0' && key[0] <= '9' ? key[0] - '0' : 0;
    // The 0 that stands for other keys fails here, as does the 0 key itself. One key gives at most
    // 9, so choices above that cannot be reached.
    if (value >= 1 && value <= count) return static_cast<std::int16_t>(value);
    console.beep();
  }
}

Answer AskYesNo(platform::Console& console) {
  for (;;) {
    const std::string key = ReadLetterKey(console);
    if (key == "Y") return Answer::kYes;
    if (key == "N") return Answer::kNo;
    if (key == std::string(1, kEsc)) return Answer::kEsc;
    // Only Enter and letters other than Y and N get this far; ReadLetterKey has already refused
    // the rest.
    console.beep();
  }
}

void Delay(platform::Clock& clock, float seconds) {
  constexpr double kDay = 86400.0;
  // The time waited is summed reading by reading, so a wait across midnight (when the clock starts
  // again at 0) still ends after the given time. No sleep is as long as a day, so no reading can
  // miss a whole turn of the clock.
  constexpr double kLongestSleep = 3600.0;
  double waited = 0;
  double previous = clock.secondsSinceMidnight();
  // A wait of zero or less returns after one clock reading. A sleep that ends early is made up by
  // another pass, since only time read from the clock counts.
  while (waited < seconds) {
    double left = seconds - waited;
    clock.sleep(left < kLongestSleep ? left : kLongestSleep);
    double now = clock.secondsSinceMidnight();
    double step = now - previous;
    // From 86399 to 1 the step is -86398, which becomes 2 seconds.
    if (step < 0) step += kDay;
    waited += step;
    previous = now;
  }
}

}  // namespace kelsub
