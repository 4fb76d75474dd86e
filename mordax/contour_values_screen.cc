/*
 * Fills the list of contour values from a text file and falls back to the presets when that gives
 * none. LoadContourValues reads the file and has ContourFileErrorHandler turn a thrown error code
 * into one of three outcomes; a text that was read goes on to ContourValuesFromText. The caller's
 * list is replaced as a whole, except on kStop, which leaves it untouched.
 */
#include "mordax/contour_values_screen.h"

#include <string>

#include "kelsub/console_routines.h"
#include "keltra/detail/number_text.h"
#include "platform/error.h"
#include "platform/machine.h"

namespace mordax {

using keltra::kContourValuesFileName;

using keltra::ContourValues;
using keltra::HoldsContourValues;
using keltra::KeepValuesInOrder;
using keltra::ParseContourValues;
using keltra::PresetContourValues;

namespace {

// " 2", as a count stands in a message: a blank, then the digits.
std::string CountText(int count) {
  std::string text = keltra::FormatNumber(static_cast<float>(count));
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

/// The presets, after the message of a file that gave none and a key press.
void UsePresets(platform::Console& console, ContourFileFailure failure, ContourValues& contours) {
  kelsub::PrintCentred(
      console, 15,
      failure == ContourFileFailure::kMissing
          ? " FILE OF CONTOUR VALUES NOT FOUND "
          : " " + std::string(kContourValuesFileName) + " HOLDS NO CONTOUR VALUES ");
  kelsub::PrintCentred(console, 17, " PRESET VALUES WILL BE USED ");
  kelsub::PressAnyKey(console);
  contours = PresetContourValues();
}

}  // namespace

ContourFileFailure ContourFileErrorHandler(platform::Console& console, int code) {
  namespace e = platform::errc;
  if (code == e::kFileNotFound || code == e::kBadFileNameOrNumber)
    return ContourFileFailure::kMissing;
  // With these codes the name was not simply missing, so the message must not say that the file
  // was not found.
  if (code == e::kPathFileAccessError || code == e::kFileTooLarge || code == e::kPermissionDenied ||
      code == e::kBadFileName)
    return ContourFileFailure::kNoValues;
  console.printLine("error " + CountText(code));
  return ContourFileFailure::kStop;
}

bool LoadContourValues(platform::Machine& machine, ContourValues& contours) {
  platform::Console& console = machine.console;
  console.setScreenName("LoadContourValues");
  kelsub::TextScreen(console);
  kelsub::PrintCentred(console, 12, " LOADING CONTOUR VALUES ");
  std::string text;
  try {
    text = machine.files.readFile(kContourValuesFileName);
  } catch (const platform::MachineError& e) {
    const ContourFileFailure failure = ContourFileErrorHandler(console, e.code());
    if (failure == ContourFileFailure::kStop) return false;
    UsePresets(console, failure, contours);
    return true;
  }
  // Outside the try block, so a MachineError thrown while the text is parsed or its messages are
  // shown is not mistaken for a failure to read the file.
  ContourValuesFromText(console, text, contours);
  return true;
}

void ContourValuesFromText(platform::Console& console, std::string_view text,
                           ContourValues& contours) {
  if (!HoldsContourValues(text))
    return UsePresets(console, ContourFileFailure::kNoValues, contours);
  contours = ParseContourValues(text);
  // The count in the message is read after the cut: 1, 5, 3, 10 keeps 1 and 5 and reports 2
  // values, and the 10 is dropped although it exceeds 5.
  if (KeepValuesInOrder(contours)) {
    kelsub::PrintCentred(console, 15, "ERROR VALUE OUT OF ORDER");
    kelsub::PrintCentred(console, 17, " USING THE FIRST " + CountText(contours.count) + " VALUES ");
    kelsub::PressAnyKey(console);
  }
}

}  // namespace mordax
