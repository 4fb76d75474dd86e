#pragma once

#include "keltra/detail/sounding.h"
#include "keltra/program.h"

namespace platform {
class Console;
class Printer;
}  // namespace platform

namespace keltra {

// The printed tables of a sounding's points and of a layered model, each followed by a dump of
// the plot on the screen. Questions and prompts stand on row 1 of the plot screen. Printer faults
// throw MachineError 24, 25 or 27 for the error handler, which abandons the printout.

/// Blanks row 1, asks at column 5 to make the printer ready, and waits for Enter; every other key
/// beeps.
void PrinterReadyPrompt(platform::Console& console);

/// The point table of `sounding` (points 1..pointCount, held to 0..45): a title line, the header,
/// then points 1..h in the left column and h+1..2h in the right (h = half the count), and for an
/// odd count the last point alone in the right column. In metres with feet beside them when
/// `convertedToMetres` is set, else in the sounding's one unit.
void ListSoundingData(platform::Printer& printer, const keltra::Sounding& sounding);

/// The model table, laid out as the point table, with depths (the bottom layer's 99999 printed
/// as 99999.00) and resistivities; depths in feet go through MetresToFeet.
void ListInterpretation(platform::Printer& printer, const keltra::Sounding& sounding,
                        const keltra::LayeredModel& model);

/// Blanks row 1 and asks for a print of the screen.
void DumpGraphicsScreen(platform::Machine& machine);

/// The offer after the field-curve plot: "LIST field data & DUMP GRAPHICS on printer ?" on row
/// 1; Y readies the printer, lists the points and dumps the plot. Returns false for Esc (the
/// caller goes to the MainMenu), true otherwise.
bool FieldDataPrintout(Keltra& keltra);

/// The offer after the interpretation plot: " LIST RESULTS & DUMP GRAPHICS on printer ?" on row
/// 1; Y readies the printer, lists the model and dumps the plot. N and Esc print nothing.
void ResultsPrintout(Keltra& keltra);

}  // namespace keltra
