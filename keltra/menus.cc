#include "keltra/steps.h"

#include <array>
#include <string>

#include "kelsub/console_routines.h"
#include "keltra/error_handler.h"

namespace keltra {

namespace {

using kelsub::PrintCentred;
using kelsub::PrintHighlighted;

const std::string kEsc(1, 27);
const std::string kEnter(1, 13);

using kelsub::PrintAt;

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

struct MenuLine {
  int row;
  const char* number;
  const char* word;
  const char* rest;
};

constexpr std::array<MenuLine, 4> kMainMenuLines{{
    {10, "1. ", " ENTER ", " SOUNDING FROM KEYBOARD."},
    {12, "2. ", " LOAD ", " SOUNDING FROM DATA DISK."},
    {14, "3. ", " RETURN ", " TO DISK-DRIVE MENU."},
    {16, "4. ", " QUIT. ", ""},
}};

}  // namespace

Step DiskDriveMenu(Keltra& keltra) {
  platform::Console& console = keltra.console();
  ProgramState& state = keltra.state;
  kelsub::TextScreen(console);
  PrintCentred(console, 23, " * If you DO NOT wish to save or retrieve press <Esc>. ");
  PrintCentred(console, 7, " DISK-DRIVE MENU ");
  PrintAt(console, 10, 20, " Please type letter of DISK DRIVE ");
  console.locate(12, 21);
  PrintHighlighted(console, " (A, B, C, etc.) ");
  console.locate(14, 20);
  console.showCursor(true);
  console.print(" to SAVE or RETRIEVE DATA from: ");

  std::string key = kelsub::ReadLetterKey(console);
  if (key == kEnter) {
    console.beep();
    return kDiskDriveMenu;
  }
  if (key == kEsc) {
    state.drive.clear();
    return kMainMenu;
  }
  PrintAt(console, 14, 52, key);
  state.drive = key + ":";
  PrintAt(console, 16, 20, " Please wait ...          ");

  // The probe file need not exist: only the drive is being tried.
  state.driveProbe = "CHKDRIVE";
  std::optional<Step> resume =
      Probe(keltra, [&] { keltra.files().probeFile(state.drive + "CHKDRIVE"); });
  // Emptied whatever the outcome, so that no later failure is read as this probe's.
  state.driveProbe.clear();
  if (resume) return *resume;
  return kMainMenu;
}

Step MainMenu(Keltra& keltra) {
  platform::Console& console = keltra.console();
  ProgramState& state = keltra.state;
  kelsub::TextScreen(console);
  state.typedIn = false;
  state.loadedFromDisk = false;
  state.units.clear();
  console.showCursor(false);

  PrintCentred(console, 7, " MAIN MENU ");
  for (const MenuLine& line : kMainMenuLines) {
    PrintAt(console, line.row, 26, line.number);
    PrintHighlighted(console, line.word);
    console.print(line.rest);
  }

  switch (kelsub::ChooseNumber(console, 4)) {
    case 1: return state.drive.empty() ? kUnitsQuestion : kSurveyAreaQuestion;
    case 2: return kLoadAreaQuestion;
    case 3: return kDiskDriveMenu;
    default: return kQuitConfirmation;
  }
}

Step SurveyAreaQuestion(Keltra& keltra) {
  platform::Console& console = keltra.console();
  ProgramState& state = keltra.state;
  state.directoryName.clear();
  keltra.loading.listingLoaded = false;
  console.clear();

  PrintAt(console, 10, 16, "Type name of ");
  PrintHighlighted(console, " SURVEY AREA ");
  console.print(" <ENTER>: ");
  PrintAt(console, 13, 16, "* If NO NAME press <ENTER>.");
  PrintAt(console, 14, 16, "* You may use SPACES in name of survey area.");
  PrintAt(console, 15, 16, "* Automatic Assignments:");
  PrintAt(console, 16, 16, "  Sounding Title = Survey Area + Sounding Number.");
  PrintAt(console, 17, 16, "  Directory name = First 8 Letters of Survey Name.");

  state.surveyArea = console.readLine(10, 52);
  if (state.surveyArea.empty()) return kUnitsQuestion;
  state.surveyArea = Upper(state.surveyArea);
  std::string kept = kelsub::KeepLettersDigits(state.surveyArea);
  if (kept.empty()) {
    console.beep();
    return kSurveyAreaQuestion;
  }
  state.directoryName = kept.substr(0, 8);
  PrintAt(console, 10, 52, state.directoryName + std::string(20, ' '));
  PrintAt(console, 22, 16, "Please wait, checking directory ...");

  // "FILE" asks for the file listing when loading, so it cannot name a survey area.
  if (state.directoryName == "FILE") {
    console.beep();
    PrintAt(console, 22, 16, "Can't use the name FILE for Survey area !!         ");
    kelsub::PressAnyKey(console);
    return kSurveyAreaQuestion;
  }

  const std::string directory = state.drive + "\\" + state.directoryName;
  state.directoryTest = "dir";
  if (std::optional<Step> resume =
          Probe(keltra, [&] { keltra.files().changeDirectory(directory); }))
    return *resume;
  if (!state.directoryTest.empty()) return kUnitsQuestion;  // the directory exists

  console.beep();
  PrintAt(console, 22, 16, "Above directory not found, wish to create a new one ? (Y/N)");
  if (kelsub::AskYesNo(console) != "Y") return kSurveyAreaQuestion;
  keltra.files().makeDirectory(directory);  // the current directory stays as it was
  return kUnitsQuestion;
}

Step QuitConfirmation(Keltra& keltra) {
  platform::Console& console = keltra.console();
  kelsub::TextScreen(console);
  PrintCentred(console, 12, "Are you sure you want to QUIT ? (Y/N/<Esc>)");
  if (kelsub::AskYesNo(console) != "Y") return kMainMenu;
  console.clear();
  return kEndOfRun;
}

}  // namespace keltra
