/*
 * Starts the program by handing the command line, a fixed description and keltra::Run to
 * platform::RunFromCommandLine, whose result becomes the exit status.
 */
#include "keltra/keltra.h"
#include "platform/terminal/command_line.h"

namespace {

// The three strings are matched to the description's fields by position. The raw strings keep
// every line break and leading blank exactly as typed here.
constexpr platform::ProgramDescription kKeltra{
    "keltra",
    R"(KELTRA interprets direct-current resistivity soundings made with the Wenner array. It takes
a sounding typed in or loaded from disk, plots it on log-log axes, digitizes it at 1/8-decade
steps, interprets it automatically as a horizontally layered earth, and saves, plots and prints
the result. It is a full-screen program for a terminal of at least 80 x 25; its screens ask for
everything else.
)",
    R"(  Soundings and layered models are saved in the survey area's directory on the chosen drive:
  AREA/NAME.FLD (field data), AREA/NAME.DGT (digitized curve) and AREA/NAME.LYR (layered model),
  where AREA is the first 8 letters and digits of the survey area's name.
  Listings are appended to the printer file; screen dumps are PNG pictures beside it
  (printer-0001.png, printer-0002.png, ...).
)"};

}  // namespace

int main(int argc, char** argv) {
  return platform::RunFromCommandLine(argc, argv, kKeltra, keltra::Run);
}
