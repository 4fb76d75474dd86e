/*
 * Puts up the screens that choose where data lives and what to do next. Each screen is a step that
 * returns the step to run after it, so control moves by return value and not by nested calls. They
 * share state.drive, where an empty string means working without a disk: the drive menu sets it,
 * the main menu branches on it, and the survey area question builds the directory path from it.
 */
#include "keltra/steps.h"

#include <array>
#include <string>

#include "kelsub/console_routines.h"
#include "keltra/entry_text.h"
#include "keltra/error_handler.h"
#include "keltra/survey_area.h"

namespace keltra {

namespace {

using kelsub::PrintCentred;
using kelsub::PrintHighlighted;

const std::string kEsc(1, 27);
const std::string kEnter(1, 13);

using kelsub::PrintAt;

struct MenuLine {
  int row;
  const char* number;
  const char* word;
  const char* rest;
};

// The numbers shown must agree with the cases of the switch in MainMenu and with the count of 4 it
// gives ChooseNumber.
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
  // The drive is stored before the probe, which receives nothing but the program's records. Typing
  // C stores "C:", and a directory NORTH later gives "C:\NORTH".
  state.drive = key + ":";
  PrintAt(console, 16, 20, " Please wait ...          ");

  // The probe file need not exist: only the drive is being tried.
  const ProbeResult drive = DriveAnswers(keltra);
  // A probe that does not find the drive must supply the step to resume with, because it is
  // dereferenced here untested.
  return drive.found ? kMainMenu : *drive.resume;
}

Step MainMenu(Keltra& keltra) {
  platform::Console& console = keltra.console();
  ProgramState& state = keltra.state;
  kelsub::TextScreen(console);
  // Each visit to the menu forgets where the sounding came from and its unit; loading a file sets
  // all three again.
  state.typedIn = false;
  state.loadedFromDisk = false;
  state.units.clear();
  console.showCursor(false);

  PrintCentred(console, 7, " MAIN MENU ");
  for (const MenuLine& line : kMainMenuLines)
    PrintMenuLine(console, line.row, 26, {{line.number}, {line.word, true}, {line.rest}});

  switch (kelsub::ChooseNumber(console, 4)) {
    // Without a drive there is no directory to ask about, so keyboard entry goes straight to the
    // units.
    case 1: return state.drive.empty() ? kUnitsQuestion : kSurveyAreaQuestion;
    case 2: return kLoadAreaQuestion;
    case 3: return kDiskDriveMenu;
    default: return kQuitConfirmation;
  }
}

Step SurveyAreaQuestion(Keltra& keltra) {
  platform::Console& console = keltra.console();
  ProgramState& state = keltra.state;
  // Both are reset before the question, so an empty answer leaves no directory behind, and a
  // listing built for the previous area is not shown for the new one.
  state.directoryName.clear();
  keltra.loading.listingLoaded = false;
  console.clear();

  PrintAt(console, 13, 16, "* If NO NAME press <ENTER>.");
  PrintAt(console, 14, 16, "* You may use SPACES in name of survey area.");
  PrintAt(console, 15, 16, "* Automatic Assignments:");
  PrintAt(console, 16, 16, "  Sounding Title = Survey Area + Sounding Number.");
  PrintAt(console, 17, 16, "  Directory name = First 8 Letters of Survey Name.");

  const SurveyAreaAnswer answer = AskSurveyArea(console, 10, 22);
  state.surveyArea = answer.area;
  if (answer.kind == SurveyAreaAnswer::Kind::kNone) return kUnitsQuestion;
  if (answer.kind != SurveyAreaAnswer::Kind::kNamed) return kSurveyAreaQuestion;
  state.directoryName = answer.directoryName;

  const std::string directory = state.drive + "\\" + state.directoryName;
  const ProbeResult check = DirectoryExists(keltra, directory);
  // The resume step is tested first: when it is set, the probe gave no plain yes or no, and
  // control must go where it says. Only with it unset does a false found mean a missing directory.
  if (check.resume) return *check.resume;
  if (check.found) return kUnitsQuestion;

  console.beep();
  PrintAt(console, 22, 16, "Above directory not found, wish to create a new one ? (Y/N)");
  // Esc counts as a refusal too; the question then starts over and clears the directory name
  // stored above.
  if (kelsub::AskYesNo(console) != kelsub::Answer::kYes) return kSurveyAreaQuestion;
  keltra.files().makeDirectory(directory);  // the current directory stays as it was
  return kUnitsQuestion;
}

Step QuitConfirmation(Keltra& keltra) {
  platform::Console& console = keltra.console();
  kelsub::TextScreen(console);
  PrintCentred(console, 12, "Are you sure you want to QUIT ? (Y/N/<Esc>)");
  if (kelsub::AskYesNo(console) != kelsub::Answer::kYes) return kMainMenu;
  console.clear();
  return kEndOfRun;
}

}  // namespace keltra
