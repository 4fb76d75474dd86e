/*
 * Reads the contour values from their file, or takes the presets when the file is missing.
 * ContourFileErrorHandler splits the failures in two: true lets LoadContourValues go on to the
 * presets, false makes it return at once with the caller's list unchanged.
 */
#include "mordax/contsub.h"

#include <string>

#include "kelsub/console_routines.h"
#include "keltra/number_text.h"
#include "platform/error.h"
#include "platform/machine.h"

namespace mordax {

namespace {

// " 2", as a count stands in a message: a blank, then the digits.
std::string CountText(int count) {
  std::string text = kelsub::FormatNumber(static_cast<float>(count));
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

bool ContourFileErrorHandler(platform::Console& console, int code) {
  if (code == platform::errc::kFileNotFound || code == platform::errc::kBadFileNameOrNumber)
    return true;
  console.printLine("error " + CountText(code));
  return false;
}

bool LoadContourValues(platform::Machine& machine, ContourValues& contours) {
  platform::Console& console = machine.console;
  console.setScreenName("LoadContourValues");
  kelsub::TextScreen(console);
  kelsub::PrintCentred(console, 12, " LOADING CONTOUR VALUES ");
  std::string text;
  // Tells a missing file from an empty one: both leave `text` empty, but only the missing one
  // leads to the presets message.
  bool found = true;
  try {
    text = machine.files.readFile(kContourValuesFileName);
  } catch (const platform::MachineError& e) {
    if (!ContourFileErrorHandler(console, e.code())) return false;
    found = false;
  }
  if (!found) {
    kelsub::PrintCentred(console, 15, " FILE OF CONTOUR VALUES NOT FOUND ");
    kelsub::PrintCentred(console, 17, " PRESET VALUES WILL BE USED ");
    kelsub::PressAnyKey(console);
    contours = PresetContourValues();
    return true;
  }
  contours = ParseContourValues(text);
  // The check may shorten the list, so the count shown is the number of values kept: 10, 20, 15 is
  // reported as 2.
  if (KeepValuesInOrder(contours)) {
    kelsub::PrintCentred(console, 15, "ERROR VALUE OUT OF ORDER");
    kelsub::PrintCentred(console, 17, " USING THE FIRST " + CountText(contours.count) + " VALUES ");
    kelsub::PressAnyKey(console);
  }
  return true;
}

}  // namespace mordax
