/*
 * Hands the command line, the program's name and its descriptive texts to the platform's runner
 * together with mordax::Run, and returns the runner's result as the exit status.
 */
#include "mordax/mordax.h"
#include "platform/terminal/command_line.h"

namespace {

// The raw strings keep their line breaks and indentation exactly as typed, so re-wrapping them
// changes the text itself.
constexpr platform::ProgramDescription kMordax{
    "mordax",
    R"(MORDAX reads the layered models that KELTRA saved (LYR files), one sounding after another,
and reports for each the depths at which its resistivity passes each of a list of contour
values, on the screen and, if asked, on the printer. The depths serve to draw contours of
resistivity through the soundings of a survey area. It is a full-screen program for a
terminal of at least 80 x 25.
)",
    R"(  contval.dat in the current directory holds the contour values in ohm-m, in rising order
  (without it, a built-in list of 24 values from 1 to 7000 is used).
  The LYR files are read from a directory on the chosen drive.
  Listings are appended to the printer file.
)"};

}  // namespace

int main(int argc, char** argv) {
  return platform::RunFromCommandLine(argc, argv, kMordax, mordax::Run);
}
