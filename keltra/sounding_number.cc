/*
 * Asks for a new number in a loop that ends on N, Esc or an accepted number, and keeps number,
 * title and file name in step.
 */
#include "keltra/sounding_number.h"

#include <string>

#include "kelsub/console_routines.h"
#include "kelsub/sounding_file.h"
#include "keltra/detail/ascii.h"

namespace keltra {

using kelsub::PrintAt;

std::string RetitledSounding(std::string_view title, std::string_view number) {
  // "EAST RIDGE 12" with number 7 becomes "EAST RIDGE 7": the cut keeps the last blank.
  const auto blank = title.rfind(' ');
  if (blank == std::string_view::npos) return std::string(title);
  return std::string(title.substr(0, blank + 1)) + std::string(number);
}

bool ModifySoundingNumber(Keltra& k) {
  if (!k.state.typedIn) return true;
  platform::Console& c = k.machine.console;
  keltra::Sounding& s = k.sounding;
  for (;;) {
    kelsub::ClearRow(c, 1);
    PrintAt(c, 1, 10, "Modify sounding number = " + s.soundingNumber + " ? (Y/N/<Esc>)");
    const kelsub::Answer answer = kelsub::AskYesNo(c);
    if (answer == kelsub::Answer::kEsc) return false;
    if (answer == kelsub::Answer::kNo) return true;
    kelsub::ClearRow(c, 1);
    const std::string prompt = "Enter NEW sounding number (4 char. max) ";
    PrintAt(c, 1, 10, prompt);
    const std::string number =
        keltra::KeepLettersDigits(c.readLine(1, 10 + static_cast<int>(prompt.size())));
    // Input without a letter or digit changes nothing and brings the question back, where N or Esc
    // can still be chosen.
    if (number.empty()) {
      c.beep();
      continue;
    }
    // 12345 becomes 1234; the title and file name below are built from the cut number.
    s.soundingNumber = number.substr(0, 4);
    s.title = RetitledSounding(s.title, s.soundingNumber);
    s.fileName =
        kelsub::ComposeFileName(k.state.directoryName, s.soundingNumber, keltra::KindText(s.kind));
    return true;
  }
}

}  // namespace keltra
