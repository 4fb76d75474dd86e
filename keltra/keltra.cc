/*
 * Carries the run from its start through the title screen to the drive menu. Run builds the
 * program object and hands RunScreens the first step; StartUp and DisplayCheck each return the
 * step to go to next. DisplayCheck has DetectDisplay try the graphics modes and leave its finding
 * in state.displayType, which then decides between ending the run and going on to the printer
 * driver.
 */
#include "keltra/keltra.h"

#include <array>
#include <memory>
#include <string>

#include "kelsub/console_routines.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/error_handler.h"
#include "keltra/steps.h"
#include "platform/version.h"

namespace keltra {

namespace {

using kelsub::PrintCentred;

struct TitleLine {
  std::int16_t row;
  const char* text;
};

constexpr std::array<TitleLine, 7> kTitle{{
    {6, " AUTOMATIC INTERPRETATION OF WENNER RESISTIVITY SOUNDINGS "},
    {10, " Apparent resistivity curves typed in or loaded from disk, "},
    {12, " digitized at eight points per decade and interpreted "},
    {14, " as a horizontally layered earth by linear filtering. "},
    {16, " Plots of the field and calculated curves, "},
    {18, " layered-model files and printed listings. "},
    {20, " Written for the survey office's field crews "},
}};

}  // namespace

int Run(platform::Machine& machine) {
  // The program object lives for the whole run; its records are too big to keep on the stack.
  auto keltra = std::make_unique<Keltra>(machine);
  RunScreens(*keltra, kStartUp);
  return 0;
}

// Fills keltra.filter before the first screen, since StartInterpretation is later handed that same
// filter.
Step StartUp(Keltra& keltra) {
  // The error handler is in force from here on: RunScreens hands it every failure.
  InitWennerFilter(keltra.filter);
  platform::Console& console = keltra.console();
  kelsub::TextScreen(console);
  console.showCursor(false);
  for (const TitleLine& line : kTitle) PrintCentred(console, line.row, line.text);
  PrintCentred(console, 22, " Version " + std::string(platform::kVersion) + " ");
  kelsub::PressAnyKey(console);
  return kDisplayCheck;
}

// An empty result means displayType has been set, to kNone if no mode answered.
std::optional<Step> DetectDisplay(Keltra& keltra) {
  struct Mode {
    platform::DisplayMode mode;
    DisplayType type;
  };
  // Tried in this order, and the first mode that works wins: a display with both kEga and kCga is
  // recorded as kEga.
  constexpr std::array<Mode, 3> kModes{{{platform::DisplayMode::kEga, DisplayType::kEga},
                                        {platform::DisplayMode::kMono, DisplayType::kMono},
                                        {platform::DisplayMode::kCga, DisplayType::kCga}}};
  ProgramState& state = keltra.state;
  for (const Mode& mode : kModes) {
    const ProbeResult probe = GraphicsModeAvailable(keltra, mode.mode);
    // Code 5 leaves `resume` empty and the loop tries the next mode; any other code comes back
    // with a screen, and displayType stays as it was.
    if (probe.resume) return probe.resume;
    if (probe.found) {
      state.displayType = mode.type;
      return std::nullopt;
    }
  }
  state.displayType = DisplayType::kNone;
  return std::nullopt;
}

Step DisplayCheck(Keltra& keltra) {
  platform::Console& console = keltra.console();
  ProgramState& state = keltra.state;
  std::optional<Step> resume = DetectDisplay(keltra);
  if (resume) return *resume;
  // A successful probe leaves the display in its graphics mode, so the text screen has to come
  // back before the messages.
  kelsub::TextScreen(console);

  if (state.displayType == DisplayType::kNone) {
    console.clear();
    console.beep();
    PrintCentred(console, 10, " SORRY, PROPER GRAPHICS INTERFACE NOT AVAILABLE ... ");
    PrintCentred(console, 12, " CAN'T USE THIS PROGRAM !. ");
    kelsub::PressAnyKey(console);
    console.clear();
    return kEndOfRun;
  }

  console.clear();
  PrintCentred(console, 10, " PLEASE WAIT ..... ");
  PrintCentred(
      console, 12,
      " LOADING " + std::string(DisplayLetter(state.displayType)) + "GA GRAPHICS PRINTER DRIVER. ");
  // Brings the wait message onto the screen before a shell command starts.
  console.flush();
  // The commands install the resident screen-dump driver; their outcome is not looked at.
  if (state.displayType == DisplayType::kEga) keltra.machine.shell.run("EGADUMPL");
  if (state.displayType == DisplayType::kCga) keltra.machine.shell.run("GRAPHICS");
  return kDiskDriveMenu;
}

}  // namespace keltra
