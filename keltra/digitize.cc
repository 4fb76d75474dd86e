#include "keltra/digitize.h"

#include <string>

#include "kelsub/console_routines.h"
#include "kelsub/sounding_file.h"
#include "keltra/detail/sounding_engine.h"
#include "keltra/entry_table.h"
#include "keltra/saving.h"
#include "keltra/steps.h"

namespace keltra {

namespace {

using kelsub::PrintAt;

}  // namespace

void DigitizeFieldCurve(Keltra& k) {
  platform::Console& console = k.console();
  // The spline's refusals are printed on the plot wherever the cursor stands.
  kelsub::ConsoleSplineReport report(console);
  const DigitizedCurve curve = DigitizeCurve(k.sounding, report);
  platform::Framebuffer& fb = console.screen().framebuffer();
  for (int i = 1; i < curve.pointCount; ++i)
    fb.line(curve.logSpacings[i], curve.logResistivities[i], curve.logSpacings[i + 1],
            curve.logResistivities[i + 1], fb.foreground());
  StoreDigitizedCurve(curve, k.sounding);
}

Step DigitizeSounding(Keltra& k) {
  platform::Console& console = k.console();
  console.setScreenName("DigitizeSounding");
  if (SpacingsDecrease(k.sounding)) {
    console.beep();
    kelsub::ClearRow(console, 1);
    PrintAt(console, 1, 10, "Spacings must increase to DIGITIZE this curve !");
    kelsub::PressAnyKey(console);
    // To the editor, where the spacings can be put right: the main menu would drop the points.
    kelsub::TextScreen(console);
    ShowEntryTable(k);
    return kEditMenu;
  }
  console.flush();  // the plot and the last answer stay in view while the curve is digitized
  DigitizeFieldCurve(k);

  const ProgramState& st = k.state;
  if (st.drive.empty() || st.directoryName.empty()) {
    kelsub::ClearRow(console, 1);
    console.locate(1, 1);
    console.printLine(" Press any key to continue ...");
    console.waitKey();
    return kAutomaticInterpretation;
  }

  const keltra::Sounding& s = k.sounding;
  const SaveOutcome saved = OfferSave(k, kSaveDigitized, "DGT", [&](const std::string& path) {
    kelsub::WriteSoundingFile(k.files(), path, s.title, st.units, s.digitizedSpacings,
                              s.digitizedResistivities, s.pointCount);
  });
  if (saved == SaveOutcome::kEsc) return kMainMenu;
  return kAutomaticInterpretation;
}

}  // namespace keltra
