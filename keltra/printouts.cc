/*
 * Turns a sounding's points or a model's layers into a two-column printed table, then prints the
 * plot still on the screen. The two offers ask on row 1 of that plot and, on Y, wait for the
 * printer, list, and dump, in that order. Both listings choose a layout by the sounding's
 * convertedToMetres flag, hold the count to the array limit and pair entry i with entry i + h, h
 * being half the count. An odd count leaves one entry for a shorter last line.
 */
#include "keltra/printouts.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "kelsub/console_routines.h"
#include "kelsub/print_screen.h"
#include "keltra/detail/arithmetic.h"
#include "keltra/detail/number_text.h"
#include "platform/console.h"
#include "platform/devices.h"
#include "platform/machine.h"

namespace keltra {

namespace {

// One table: its header and its row and last-line templates.
struct TableLayout {
  // Each template needs as many number fields as the listing passes values: four in row and two in
  // last for one unit, six and three with feet. The blanks that open last are as wide as the left
  // half of row, so a lone entry falls under the right column.
  std::string_view header, row, last;
};

constexpr TableLayout kPointsOneUnit{
    "                (a)         App. Res.      (a)       App. Res.",
    "             #####.##      #####.##     #####.##    #####.##",
    "                                        #####.##    #####.##"};
constexpr TableLayout kPointsWithFeet{
    "     A, m   (   ft   )   App. Res.      A, m   (   ft   )   App. Res.",
    "   #####.## (#####.##)   #####.##     #####.## (#####.##)   #####.##",
    "                                      #####.## (#####.##)   #####.##"};
constexpr TableLayout kModelOneUnit{
    "               DEPTH         RESIS.       DEPTH        RESIS.",
    "             #####.##      #####.##     #####.##     #####.##",
    "                                        #####.##     #####.##"};
constexpr TableLayout kModelWithFeet{
    "      DEPTH, m (   ft   )      RESIS.   DEPTH, m (   ft   )     RESIS.",
    "      #####.## (#####.##)    #####.##   #####.## (#####.##)   #####.##",
    "                                        #####.## (#####.##)   #####.##"};

void PrintHeading(platform::Printer& printer, std::string_view indent, std::string_view title,
                  std::string_view what, std::string_view header) {
  printer.printLine("");
  printer.printLine(std::string(indent) + std::string(title) + std::string(what));
  printer.printLine("");
  printer.printLine(header);
  printer.printLine("");
}

}  // namespace

void PrinterReadyPrompt(platform::Console& console) {
  kelsub::ClearRow(console, 1);
  console.locate(1, 5);
  console.print("Make sure printer is on, Adjust Paper, press <ENTER> when ready");
  while (console.waitKey() != platform::key::kEnter) console.beep();  // only Enter goes on
}

void ListSoundingData(platform::Printer& printer, const keltra::Sounding& s) {
  const bool withFeet = s.convertedToMetres;
  const TableLayout& layout = withFeet ? kPointsWithFeet : kPointsOneUnit;
  PrintHeading(printer, withFeet ? "    " : "              ", s.title,
               s.kind == keltra::SoundingKind::kField ? "  (FIELD DATA)" : "  (DIGITIZED DATA)",
               layout.header);
  // Entries count from 1, so the clamp keeps i + h and n within kMaxPoints; a count of 0 prints
  // the heading alone.
  const int n = std::clamp<int>(s.pointCount, 0, keltra::kMaxPoints);
  // With n = 7, h = 3: the rows pair 1 with 4, 2 with 5 and 3 with 6, and point 7 is left over.
  const int h = n / 2;
  const keltra::PointArray& a = s.spacings;
  const keltra::PointArray& rho = s.resistivities;
  auto feet = [&](int i) -> double { return keltra::FeetOf(a[i]); };
  for (int i = 1; i <= h; ++i) {
    if (withFeet)
      printer.printLine(keltra::FormatTemplate(
          layout.row, {a[i], feet(i), rho[i], a[i + h], feet(i + h), rho[i + h]}));
    else
      printer.printLine(keltra::FormatTemplate(layout.row, {a[i], rho[i], a[i + h], rho[i + h]}));
  }
  if (n % 2 == 1) {
    if (withFeet)
      printer.printLine(keltra::FormatTemplate(layout.last, {a[n], feet(n), rho[n]}));
    else
      printer.printLine(keltra::FormatTemplate(layout.last, {a[n], rho[n]}));
  }
  printer.endListing();
}

void ListInterpretation(platform::Printer& printer, const keltra::Sounding& s,
                        const keltra::LayeredModel& model) {
  // The unit comes from the sounding, not the model, so the two passed in must belong together.
  const bool withFeet = s.convertedToMetres;
  const TableLayout& layout = withFeet ? kModelWithFeet : kModelOneUnit;
  PrintHeading(printer, withFeet ? "      " : "              ", s.title, "  (INTERPRETATION)",
               layout.header);
  const int m = std::clamp<int>(model.layerCount, 0, keltra::kMaxPoints);
  // With m = 5, h = 2: layers 1 and 3, then 2 and 4, share lines, and layer 5 goes below. With m =
  // 1 the loop prints nothing.
  const int h = m / 2;
  const keltra::PointArray& d = model.layerDepths;
  const keltra::PointArray& rho = model.layerResistivities;
  auto feet = [&](int i) -> double { return keltra::MetresToFeet(d[i]); };
  for (int i = 1; i <= h; ++i) {
    if (withFeet)
      printer.printLine(keltra::FormatTemplate(
          layout.row, {d[i], feet(i), rho[i], d[i + h], feet(i + h), rho[i + h]}));
    else
      printer.printLine(keltra::FormatTemplate(layout.row, {d[i], rho[i], d[i + h], rho[i + h]}));
  }
  if (m % 2 == 1) {
    // The lone last entry is the bottom layer: its depth 99999 stands in both depth fields.
    if (withFeet)
      printer.printLine(keltra::FormatTemplate(layout.last, {d[m], d[m], rho[m]}));
    else
      printer.printLine(keltra::FormatTemplate(layout.last, {d[m], rho[m]}));
  }
  printer.endListing();
}

void DumpGraphicsScreen(platform::Machine& machine) {
  // Row 1 may still hold the printer prompt, which would otherwise come out on paper with the
  // plot.
  kelsub::ClearRow(machine.console, 1);
  kelsub::PrintScreen(machine);
}

bool FieldDataPrintout(Keltra& k) {
  platform::Console& console = k.console();
  kelsub::ClearRow(console, 1);
  console.locate(1, 10);
  console.print("LIST field data & DUMP GRAPHICS on printer ? (Y/N/<Esc>) ");
  const kelsub::Answer answer = kelsub::AskYesNo(console);
  if (answer == kelsub::Answer::kEsc) return false;
  if (answer == kelsub::Answer::kNo) return true;
  // The listing comes before the dump, so a MachineError thrown while listing skips the dump as
  // well.
  PrinterReadyPrompt(console);
  ListSoundingData(k.machine.printer, k.sounding);
  DumpGraphicsScreen(k.machine);
  return true;
}

void ResultsPrintout(Keltra& k) {
  platform::Console& console = k.console();
  kelsub::ClearRow(console, 1);
  console.locate(1, 10);
  console.print(" LIST RESULTS & DUMP GRAPHICS on printer ? (Y/N/<Esc>) ");
  // Esc and N end alike here, and with no return value the caller cannot tell them apart.
  if (kelsub::AskYesNo(console) != kelsub::Answer::kYes) return;
  PrinterReadyPrompt(console);
  ListInterpretation(k.machine.printer, k.sounding, k.model);
  DumpGraphicsScreen(k.machine);
}

}  // namespace keltra
