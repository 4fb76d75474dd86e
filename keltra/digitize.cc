#include "keltra/digitize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "kelsub/console_routines.h"
#include "kelsub/sounding_file.h"
#include "kelsub/spline.h"
#include "keltra/edit_screens.h"
#include "keltra/entry_table.h"
#include "keltra/interpretation_screens.h"
#include "keltra/menus.h"
#include "keltra/sounding_number.h"

namespace keltra {

namespace {

constexpr float kDigitizingInterval = 0.125f;  // 1/8 decade in the log plane

void PrintAt(platform::Console& console, int row, int column, std::string_view text) {
  console.locate(row, column);
  console.print(text);
}

// A spacing smaller than the one before, in a curve that still ends above its first spacing,
// makes the spline and its sampling meaningless. (An equal spacing is a zero interval, which the
// spline reports as a division by zero; a last spacing below the first is reported by CUBIC1.)
bool SpacingsDecrease(const kelsub::Sounding& s) {
  const int n = std::clamp<int>(s.pointCount, 0, kelsub::kMaxPoints);
  if (n < 2 || !(s.spacings[n] > s.spacings[1])) return false;
  for (int i = 2; i <= n; ++i)
    if (s.spacings[i] < s.spacings[i - 1]) return true;
  return false;
}

}  // namespace

void DigitizeFieldCurve(Keltra& k) {
  platform::Console& console = k.console();
  kelsub::Sounding& s = k.sounding;
  const int n = std::clamp<int>(s.pointCount, 0, kelsub::kMaxPoints);

  kelsub::PointArray x{}, y{}, m{}, c2{}, c3{}, d{}, e{}, xd{}, yd{};
  const std::array<float, 3> ends{};  // second derivatives 0 at both ends: the natural spline
  for (int i = 1; i <= n; ++i) {
    x[i] = kelsub::Log10(s.spacings[i]);
    y[i] = kelsub::Log10(s.resistivities[i]);
  }
  // With fewer than 3 points the spline refuses (and says so on the screen); its coefficients
  // then stay 0, so the samples follow the points as steps.
  kelsub::SPLIN1(console, n, 0.0f, x, y, m, c2, c3, 0.0f, ends, d, e);
  std::int16_t count = 0;
  kelsub::CUBIC1(console, n, x, y, m, c2, c3, kDigitizingInterval, xd, yd, count);
  // A count below 1 (last spacing below the first) leaves no digitized points.
  count = std::clamp<std::int16_t>(count, 0, kelsub::kMaxPoints);

  platform::Framebuffer& fb = console.screen().framebuffer();
  for (int i = 1; i < count; ++i) fb.line(xd[i], yd[i], xd[i + 1], yd[i + 1], fb.foreground());

  s.pointCount = count;
  for (int i = 1; i <= count; ++i) {
    s.digitizedSpacings[i] = std::pow(10.0f, xd[i]);
    s.digitizedResistivities[i] = std::pow(10.0f, yd[i]);
  }
  // The last sample is the last field point itself: it keeps the measured values exactly rather
  // than their trip through the logarithms (which would make 80 into 80.00002).
  if (count >= 1 && n >= 1) {
    s.digitizedSpacings[count] = s.spacings[n];
    s.digitizedResistivities[count] = s.resistivities[n];
  }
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

  kelsub::ClearRow(console, 1);
  console.locate(1, 10);
  console.printLine("Save DIGITIZED  curve ? (Y/N/<Esc>");
  const std::string answer = kelsub::AskYesNo(console);
  if (answer == platform::key::kEsc) return kMainMenu;
  if (answer == "N") return kAutomaticInterpretation;

  if (!ModifySoundingNumber(k)) return kMainMenu;
  kelsub::Sounding& s = k.sounding;
  s.fileName = kelsub::ReplaceExtension(s.fileName, "DGT");
  kelsub::ClearRow(console, 1);
  PrintAt(console, 1, 10, " SAVING ....... ");
  kelsub::WriteSoundingFile(k.files(), kelsub::SoundingPath(st.drive, st.directoryName, s.fileName),
                            s.title, st.units, s.digitizedSpacings, s.digitizedResistivities,
                            s.pointCount);
  kelsub::ClearRow(console, 1);
  console.locate(1, 1);
  console.printLine(s.title + " saved as: " + " " + s.fileName + " " + " Press Any Key To Continue");
  console.waitKey();
  return kAutomaticInterpretation;
}

}  // namespace keltra
