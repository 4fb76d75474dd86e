#include <string>

#include "kelsub/console_routines.h"
#include "mordax/contour_values_screen.h"
#include "mordax/screens.h"

namespace mordax {

namespace {

// How long a wrong answer to the printer question holds the program up.
constexpr float kWrongAnswerPause = 100;

}  // namespace

Step PrinterQuestion(Mordax& mordax) {
  platform::Console& console = mordax.machine.console;
  for (;;) {
    kelsub::TextScreen(console);
    kelsub::PrintCentred(console, 12, " PRINTER OUTPUT? (Y/N) ");
    std::string answer = kelsub::ReadLetterKey(console);
    if (answer == "Y" || answer == "N") {
      mordax.state.printerOutput = answer == "Y";
      return {LoadContours, "LoadContours"};
    }
    console.beep();
    kelsub::Delay(mordax.machine.clock, kWrongAnswerPause);
  }
}

Step LoadContours(Mordax& mordax) {
  if (!LoadContourValues(mordax.machine, mordax.state.contours)) {
    // The failure is on the screen; let it be read before the program ends.
    kelsub::PressAnyKey(mordax.machine.console);
    mordax.state.exitCode = 1;
    return {};
  }
  return {SelectDrive, "SelectDrive"};
}

Step Finish(Mordax& mordax) {
  kelsub::TextScreen(mordax.machine.console);
  return {};
}

}  // namespace mordax
