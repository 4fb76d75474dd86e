#include "keltra/interpretation_screens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "kelsub/console_routines.h"
#include "kelsub/sounding_file.h"
#include "keltra/detail/interpretation.h"
#include "keltra/detail/number_text.h"
#include "keltra/entry_text.h"
#include "keltra/plots.h"
#include "keltra/printouts.h"
#include "keltra/saving.h"
#include "keltra/steps.h"

namespace keltra {

namespace {

using kelsub::PrintAt;

// Appends a "###.###" print-template field: rounded to 3 decimals, right-aligned in 3 positions
// before the point; a value too wide is printed whole after "%"; a value that rounds to zero
// carries no sign.
void AppendField(ProgressLine& line, float value) {
  char number[48];
  if (std::isnan(value)) {
    std::snprintf(number, sizeof number, "NAN");
  } else if (std::isinf(value)) {
    std::snprintf(number, sizeof number, "%s", value < 0 ? "-INF" : "INF");
  } else {
    keltra::FixedPointText(value, 3, number, sizeof number);
  }
  const char* text = number;
  const char* point = std::strchr(text, '.');
  const int width = point ? static_cast<int>(point - text) : static_cast<int>(std::strlen(text));
  char* out = line.text + line.length;
  const int room = static_cast<int>(sizeof line.text) - line.length;
  const int written =
      width > 3 ? std::snprintf(out, static_cast<std::size_t>(room), "%%%s", text)
                : std::snprintf(out, static_cast<std::size_t>(room), "%*s%s", 3 - width, "", text);
  line.length += std::clamp(written, 0, room - 1);
}

void AppendText(ProgressLine& line, std::string_view text) {
  const int room = static_cast<int>(sizeof line.text) - line.length;
  const int written = std::snprintf(line.text + line.length, static_cast<std::size_t>(room), "%.*s",
                                    static_cast<int>(text.size()), text.data());
  line.length += std::clamp(written, 0, room - 1);
}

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

/// Reads one option's value at its line until Enter alone keeps it or one number is typed; any
/// other line beeps and is blanked. A value beyond the real range reads as 0, as every typed value
/// does: an infinite factor would give infinite depths, and a layered-model file of them does not
/// read back.
void ReadOption(platform::Console& console, const OptionLine& line, float& option) {
  for (;;) {
    const std::string typed = console.readLine(line.row, line.column);
    if (typed.empty()) return;
    if (IsOneNumber(typed)) {
      option = TypedValue(typed);
      return;
    }
    console.beep();
    PrintAt(console, line.row, line.column, std::string(typed.size(), ' '));
  }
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
    for (const OptionLine& line : kOptionLines)
      ReadOption(console, line, k.interpretation.options.*line.option);
  }
  return kInterpretationWorking;
}

ProgressLine ShiftLine(float shift, float rms) {
  ProgressLine line;
  AppendText(line, "Shift = ");
  AppendField(line, shift);
  AppendText(line, "  RMS% = ");
  AppendField(line, rms);
  return line;
}

ProgressLine RmsLine(float rms) {
  ProgressLine line;
  AppendText(line, " RMS% = ");
  AppendField(line, rms);
  return line;
}

ProgressLine FieldCurveLine(float rms) {
  ProgressLine line;
  AppendText(line, " RMS% TO FIELD CURVE = ");
  AppendField(line, rms);
  return line;
}

ProgressLine WorkingScreenLine(const Progress& progress) {
  ProgressLine line;
  switch (progress.event) {
    case Progress::Event::kPassStarted:
      AppendText(line, progress.pass == 1 ? kFirstPassTitle : kSmoothedPassTitle);
      return line;
    case Progress::Event::kShiftTrial: return ShiftLine(progress.shift, progress.rms);
    case Progress::Event::kIteration: return RmsLine(progress.rms);
    case Progress::Event::kFinished: return FieldCurveLine(progress.rms);
    case Progress::Event::kPassEnded: break;
  }
  return line;
}

void ShowProgress(platform::Console& console, const Progress& progress) {
  const ProgressLine line = WorkingScreenLine(progress);
  if (progress.event == Progress::Event::kPassStarted) {
    console.setColours(kelsub::kNormalForeground, kelsub::kNormalBackground);
    console.clear();
    kelsub::PrintCentred(console, 3, line.view());
    console.locate(5, 1);
  } else if (line.length > 0) {
    console.printLine(line.view());
  } else {
    return;
  }
  console.flush();
}

Step InterpretationWorking(Keltra& k) {
  k.console().setScreenName("InterpretationWorking");
  platform::Console& console = k.console();
  InterpretCurve(k.interpretation, k.model, k.filter,
                 [&console](const Progress& progress) { ShowProgress(console, progress); });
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
