#include "mordax/contsub.h"

#include <string>

#include "kelsub/console_routines.h"
#include "kelsub/number_text.h"
#include "platform/error.h"
#include "platform/machine.h"

namespace mordax {

namespace {

constexpr char kFileName[] = "contval.dat";

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool IsLineEnd(char ch) { return ch == '\r' || ch == '\n'; }

// " 2", as a count stands in a message: a blank, then the digits.
std::string CountText(int count) {
  std::string text = kelsub::FormatNumber(static_cast<float>(count));
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

ContourValues PresetContourValues() {
  static constexpr float kPresets[] = {1,   1.5, 2,   3,   4.5,  7,    10,   15,
                                       20,  30,  45,  70,  100,  150,  200,  300,
                                       450, 700, 1000, 1500, 2000, 3000, 4500, 7000};
  ContourValues contours;
  for (float value : kPresets) contours.values[static_cast<std::size_t>(++contours.count)] = value;
  return contours;
}

ContourValues ParseContourValues(std::string_view text) {
  ContourValues contours;
  std::size_t at = 0;
  while (contours.count < kMaxContourValues) {
    // A number item skips blanks and line ends and runs to the next blank, comma or line end.
    while (at < text.size() && (IsBlank(text[at]) || IsLineEnd(text[at]))) ++at;
    if (at >= text.size() || text[at] == '\x1a') break;  // the end of the file (or its DOS mark)
    std::size_t start = at;
    while (at < text.size() && !IsBlank(text[at]) && !IsLineEnd(text[at]) && text[at] != ',') ++at;
    float value = kelsub::ValueOf(text.substr(start, at - start));
    // The separator after the item: blanks, then at most one comma.
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at < text.size() && text[at] == ',') ++at;
    contours.values[static_cast<std::size_t>(++contours.count)] = value;
  }
  return contours;
}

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
  int failure = 0;
  try {
    text = machine.files.readFile(kFileName);
  } catch (const platform::MachineError& e) {
    failure = e.code();
    if (!ContourFileErrorHandler(console, failure)) return false;
  }
  if (failure != 0) {
    kelsub::PrintCentred(console, 15, " FILE OF CONTOUR VALUES NOT FOUND ");
    kelsub::PrintCentred(console, 17, " PRESET VALUES WILL BE USED ");
    kelsub::PressAnyKey(console);
    contours = PresetContourValues();
    return true;
  }
  contours = ParseContourValues(text);
  // The depth search sweeps the values in order; equal neighbours are fine.
  for (int k = 2; k <= contours.count; ++k) {
    if (contours.values[static_cast<std::size_t>(k)] <
        contours.values[static_cast<std::size_t>(k - 1)]) {
      contours.count = static_cast<std::int16_t>(k - 1);
      kelsub::PrintCentred(console, 15, "ERROR VALUE OUT OF ORDER");
      kelsub::PrintCentred(console, 17, " USING THE FIRST " + CountText(contours.count) + " VALUES ");
      kelsub::PressAnyKey(console);
      break;
    }
  }
  return true;
}

}  // namespace mordax
