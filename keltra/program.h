#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelsub/screen_loop.h"
#include "keltra/detail/interpretation.h"
#include "keltra/detail/sounding.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/loading_state.h"
#include "keltra/plot_state.h"
#include "platform/machine.h"

namespace keltra {

/// The display DetectDisplay found: 16-colour, monochrome or two-colour graphics, or none.
enum class DisplayType { kNone, kEga, kMono, kCga };

/// "E", "M", "C" or "N", as the start-up screen names the display (" LOADING EGA ...").
constexpr std::string_view DisplayLetter(DisplayType type) {
  switch (type) {
    case DisplayType::kEga: return "E";
    case DisplayType::kMono: return "M";
    case DisplayType::kCga: return "C";
    case DisplayType::kNone: break;
  }
  return "N";
}

/// What lives from screen to screen for the whole run.
struct ProgramState {
  std::string drive;       // "A:"; empty after Esc in the DiskDriveMenu (nothing saved or loaded)
  std::string surveyArea;  // as typed, upper-cased, blanks kept
  std::string directoryName;  // first 8 letters and digits of surveyArea; empty when none typed
  DisplayType displayType = DisplayType::kNone;  // from DetectDisplay
  std::string
      units;  // "FEET", "METERS" (keltra::UnitOf), a file's own text, or empty before it is asked
  bool typedIn = false;         // the current sounding was typed or edited at the keyboard
  bool loadedFromDisk = false;  // the current sounding was loaded from a file
  // The files that are the current sounding's own (as SoundingFileKey gives them): the one it was
  // loaded from, the one entry found absent or was allowed to replace, and those it was saved to.
  // A save over any other file that exists asks first.
  std::vector<std::string> soundingFiles;
};

/// The program object: the machine and every record of the run. Every screen receives it.
struct Keltra {
  explicit Keltra(platform::Machine& host) : machine(host) {}

  platform::Console& console() { return machine.console; }
  platform::FileSystem& files() { return machine.files; }

  platform::Machine& machine;
  ProgramState state;
  WennerFilter filter;
  LoadingState loading;
  keltra::Sounding sounding;
  keltra::LayeredModel model;
  Interpretation interpretation;
  PlotState plot;
};

/// A screen of KELTRA and the name it shows in diagnostics; every screen is declared with its
/// step in steps.h.
using Step = kelsub::ScreenStep<Keltra>;

/// The step that ends the run.
inline constexpr Step kEndOfRun{};

/// Runs screens from `first` until one returns kEndOfRun. A MachineError or EngineError thrown by a
/// screen goes to the ErrorHandler, which names the screen to resume at. ScriptExhausted is never
/// caught.
void RunScreens(Keltra& keltra, Step first);

}  // namespace keltra
