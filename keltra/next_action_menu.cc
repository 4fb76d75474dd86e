/*
 * Prepares the digitized curve for further work and asks what to do with it or after it. The
 * preparation is done on entry, before the choice is known, so each of the six ways out starts
 * from the same sounding.
 */
#include "keltra/steps.h"

#include <algorithm>

#include "kelsub/console_routines.h"
#include "keltra/entry_text.h"

namespace keltra {

using kelsub::PrintAt;

Step NextActionMenu(Keltra& k) {
  platform::Console& c = k.machine.console;
  keltra::Sounding& s = k.sounding;

  s.kind = keltra::SoundingKind::kDigitized;
  s.resistivityCount = s.pointCount;
  k.interpretation.smoothedPass = false;
  // The interpretation never changes the digitized curve: it becomes the sounding as it stands.
  keltra::PlotDigitizedCurve(s);

  kelsub::TextScreen(c);
  PrintAt(c, 6, 12, "Do you wish to: ");
  PrintMenuLine(c, 8, 12,
                {{"1. "}, {" ENTER ", true}, {" sounding from the "}, {" SAME AREA. ", true}});
  PrintMenuLine(c, 10, 12,
                {{"2. "}, {" LOAD ", true}, {" sounding from the "}, {" SAME AREA. ", true}});
  PrintMenuLine(c, 12, 12,
                {{"3. "}, {" DISPLAY ", true}, {" digitized sounding to edit & reinterpret. "}});
  PrintMenuLine(c, 14, 12,
                {{"4. "},
                 {" REINTERPRET ", true},
                 {" same sounding using "},
                 {" DIFFERENT OPTIONS. ", true}});
  PrintMenuLine(c, 16, 12, {{"5. "}, {" RETURN TO MAIN MENU. ", true}});
  PrintMenuLine(c, 18, 12, {{"6. "}, {" QUIT. ", true}});
  switch (kelsub::ChooseNumber(c, 6)) {
    // Choices 1 and 2 bypass the survey area question, so the drive, the directory name and a
    // listing already built stay in force. Without a drive or directory, LoadNumberQuestion itself
    // turns back to the main menu.
    case 1: return kUnitsQuestion;
    case 2: return kLoadNumberQuestion;
    case 3: return kCurveReview;
    case 4: return kReinterpretWithOptions;
    case 5: return kMainMenu;
    default: return kQuitConfirmation;
  }
}

}  // namespace keltra
