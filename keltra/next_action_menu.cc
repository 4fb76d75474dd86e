#include "keltra/steps.h"

#include <algorithm>

#include "kelsub/console_routines.h"

namespace keltra {

using kelsub::PrintAt;

namespace {

/// One menu line: pieces printed one after the other, the marked ones highlighted.
struct Piece {
  const char* text;
  bool highlighted;
};

void MenuLine(platform::Console& c, int row, std::initializer_list<Piece> pieces) {
  c.locate(row, 12);
  for (const Piece& p : pieces) {
    if (p.highlighted) {
      kelsub::PrintHighlighted(c, p.text);
    } else {
      c.print(p.text);
    }
  }
}

}  // namespace

Step NextActionMenu(Keltra& k) {
  platform::Console& c = k.machine.console;
  kelsub::Sounding& s = k.sounding;

  s.kind = "DGT";
  s.resistivityCount = s.pointCount;
  k.interpretation.smoothedPass = false;
  // The interpretation never changes the digitized curve: it becomes the sounding as it stands.
  for (int i = 1; i <= std::min<int>(s.pointCount, kelsub::kMaxPoints); ++i) {
    s.spacings[i] = s.digitizedSpacings[i];
    s.resistivities[i] = s.digitizedResistivities[i];
  }

  kelsub::TextScreen(c);
  PrintAt(c, 6, 12, "Do you wish to: ");
  MenuLine(c, 8, {{"1. ", false}, {" ENTER ", true}, {" sounding from the ", false}, {" SAME AREA. ", true}});
  MenuLine(c, 10, {{"2. ", false}, {" LOAD ", true}, {" sounding from the ", false}, {" SAME AREA. ", true}});
  MenuLine(c, 12, {{"3. ", false}, {" DISPLAY ", true}, {" digitized sounding to edit & reinterpret. ", false}});
  MenuLine(c, 14, {{"4. ", false}, {" REINTERPRET ", true}, {" same sounding using ", false},
                   {" DIFFERENT OPTIONS. ", true}});
  MenuLine(c, 16, {{"5. ", false}, {" RETURN TO MAIN MENU. ", true}});
  MenuLine(c, 18, {{"6. ", false}, {" QUIT. ", true}});
  switch (kelsub::ChooseNumber(c, 6)) {
    case 1: return kUnitsQuestion;
    case 2: return kLoadNumberQuestion;
    case 3: return kCurveReview;
    case 4: return kReinterpretWithOptions;
    case 5: return kMainMenu;
    default: return kQuitConfirmation;
  }
}

}  // namespace keltra
