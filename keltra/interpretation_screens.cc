#include "keltra/interpretation_screens.h"

#include <cmath>
#include <string>

#include "kelsub/console_routines.h"
#include "kelsub/sounding_file.h"
#include "keltra/interpretation.h"
#include "keltra/number_text.h"
#include "keltra/plots.h"
#include "keltra/printouts.h"
#include "keltra/saving.h"
#include "keltra/steps.h"

namespace keltra {

namespace {

using kelsub::PrintAt;

// Where a typed option is read: just right of its line's question.
struct OptionLine {
  int row, column;
  float InterpretationOptions::*option;
};
constexpr OptionLine kOptionLines[] = {
    {12, 67, &InterpretationOptions::shiftFactor},
    {14, 72, &InterpretationOptions::layersPerCycle},
    {16, 60, &InterpretationOptions::lastLayerRho},
};

// A value beyond the real range reads as 0, as every typed value does: an infinite factor would
// give infinite depths, and a layered-model file of them does not read back.
float OptionValue(const std::string& typed) {
  const float value = kelsub::ValueOf(typed);
  return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

Step AutomaticInterpretation(Keltra& k) {
  kelsub::TextScreen(k.console());
  StartInterpretation(k.interpretation, k.sounding, k.filter);
  return kReinterpretWithOptions;
}

Step ReinterpretWithOptions(Keltra& k) {
  platform::Console& console = k.console();
  console.setScreenName("InterpretationOptions");
  ResetOptions(k.interpretation);
  if (console.screen().graphics()) kelsub::TextScreen(console);
  console.clear();
  kelsub::PrintCentred(console, 6, " OPTIONS ");
  PrintAt(console, 10, 10, "Do You wish to use any of the following options ? (Y/N)");
  PrintAt(console, 12, 10, "* Fix DEPTH-SHIFT factor at (...,0.7, 0.8, ...)  ? ");
  PrintAt(console, 14, 10, "* Change Number of Layers/Cycle from 8 to (7.5, 8.5, etc.)");
  PrintAt(console, 16, 10, "* Fix Last Layer Resistivity at .......? ");
  const kelsub::Answer answer = kelsub::AskYesNo(console);
  if (answer == kelsub::Answer::kEsc) return kMainMenu;
  if (answer == kelsub::Answer::kYes) {
    const std::uint8_t fg = console.foreground(), bg = console.background();
    console.setColours(platform::kWhite, platform::kBlack);
    PrintAt(console, 20, 10, " IF NO CHANGE press <ENTER>, ELSE type REQUIRED VALUE. ");
    console.setColours(fg, bg);
    for (const OptionLine& line : kOptionLines) {
      const std::string typed = console.readLine(line.row, line.column);
      if (!typed.empty()) k.interpretation.options.*line.option = OptionValue(typed);
    }
  }
  return kInterpretationWorking;
}

void WorkingScreenReport::passStarted(std::string_view title) {
  console_.setColours(kelsub::kNormalForeground, kelsub::kNormalBackground);
  console_.clear();
  kelsub::PrintCentred(console_, 3, title);
  console_.locate(5, 1);
  console_.flush();
}

void WorkingScreenReport::progressLine(std::string_view line) {
  console_.printLine(line);
  console_.flush();
}

void WorkingScreenReport::finished(std::string_view fieldCurveLine) {
  console_.printLine(fieldCurveLine);
  console_.flush();
}

Step InterpretationWorking(Keltra& k) {
  k.console().setScreenName("InterpretationWorking");
  WorkingScreenReport report(k.console());
  InterpretCurve(k.interpretation, k.model, k.filter, report);
  // The finished screen stays up to be read; keys typed meanwhile wait for the screens that follow.
  kelsub::Delay(k.machine.clock, kWorkingScreenPause);
  return kInterpretationResults;
}

Step InterpretationResults(Keltra& k) {
  platform::Console& console = k.console();
  console.setScreenName("InterpretationResults");
  PlotInterpretation(k);

  // Saving needs both a drive and a directory, as every other save does.
  const ProgramState& st = k.state;
  if (!st.drive.empty() && !st.directoryName.empty()) {
    const SaveOutcome saved = OfferSave(k, kSaveLayering, "LYR", [&](const std::string& path) {
      kelsub::WriteLayeredModelFile(k.files(), path, k.sounding.title, st.units, k.model);
    });
    if (saved == SaveOutcome::kEsc) return kMainMenu;
  }

  ResultsPrintout(k);
  return kNextActionMenu;
}

}  // namespace keltra
