#include <string>

#include "kelsub/console_routines.h"
#include "kelsub/file_picker.h"
#include "mordax/error_handler.h"
#include "mordax/screens.h"
#include "platform/error.h"

namespace mordax {

namespace {

std::string Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// A letter for the drive question. Esc and Enter name no drive: refused like any other wrong key.
std::string ReadDriveLetter(platform::Console& console) {
  for (;;) {
    std::string key = kelsub::ReadLetterKey(console);
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return key;
    console.beep();
  }
}

// Shows a message on row 12 and waits for a key when a listing was cut off at its list.
void ReportCutOff(platform::Console& console, bool cutOff, const std::string& message) {
  if (!cutOff) return;
  kelsub::PrintCentred(console, 12, message);
  kelsub::PressAnyKey(console);
}

}  // namespace

Step SelectDrive(Mordax& mordax) {
  MordaxState& state = mordax.state;
  platform::Console& console = mordax.machine.console;
  kelsub::TextScreen(console);
  kelsub::PrintAt(console, 10, 10, "type letter of DISK DRIVE ");
  kelsub::PrintHighlighted(console, " (A,B,C...etc) ");
  console.print(" ");
  state.driveLetter = ReadDriveLetter(console);
  console.printLine(state.driveLetter);
  return {SelectDataDirectory, "SelectDataDirectory"};
}

Step SelectDataDirectory(Mordax& mordax) {
  MordaxState& state = mordax.state;
  platform::Console& console = mordax.machine.console;
  // Making the drive's root the current directory only checks that the drive exists.
  ProbeResult drive = Probe(mordax, {SelectDataDirectory, "SelectDataDirectory"}, [&] {
    try {
      mordax.machine.files.changeDirectory(OnDrive(state, ""));
    } catch (const platform::MachineError& e) {
      // A letter that names no drive at all is a path that is not found.
      if (e.code() == platform::errc::kDeviceUnavailable)
        throw platform::MachineError(platform::errc::kPathNotFound);
      throw;
    }
  });
  if (drive.resume) return *drive.resume;
  if (!drive.answered) {
    console.beep();
    kelsub::PrintCentred(console, 15, "DRIVE " + state.driveLetter + " not found");
    kelsub::PressAnyKey(console);
    return {SelectDrive, "SelectDrive"};
  }

  kelsub::TextScreen(console);
  kelsub::PrintCentred(console, 1, "  SELECT THE DATA SUB-DIRECTORY  ");
  bool cutOff = false;
  state.directoryCount =
      kelsub::ListFiles(mordax.machine.files, state.directoryList, kDirectoryListSize - 2,
                        OnDrive(state, "*.*"), kelsub::kDirectoriesOnly, &cutOff);
  ReportCutOff(
      console, cutOff,
      " ONLY THE FIRST " + std::to_string(kDirectoryListSize - 2) + " SUB-DIRECTORIES ARE LISTED ");
  // DONE and Esc end the run here too: a drive without survey areas is no trap. The closing
  // entries are told by their place, as a survey area may well be named DONE.
  const std::int16_t changeDrive = ++state.directoryCount;
  state.directoryList[static_cast<std::size_t>(changeDrive)] = kChangeDrive;
  const std::int16_t done = ++state.directoryCount;
  state.directoryList[static_cast<std::size_t>(done)] = kDone;
  std::int16_t position = 1;
  std::string picked = kelsub::SelectFromList(console, state.picker, state.directoryList,
                                              state.directoryCount, position, {}, done);
  if (position == done) return {Finish, "Finish"};
  if (position == changeDrive) return {SelectDrive, "SelectDrive"};
  state.dataDirectory = kelsub::CleanFileName(picked);
  state.refreshList = true;
  return {SelectSounding, "SelectSounding"};
}

Step SelectSounding(Mordax& mordax) {
  MordaxState& state = mordax.state;
  platform::Console& console = mordax.machine.console;
  if (state.refreshList) {
    bool cutOff = false;
    std::string pattern = OnDrive(state, Trimmed(state.dataDirectory) + "\\*.lyr");
    state.soundingCount =
        kelsub::ListFiles(mordax.machine.files, state.soundingList, kSoundingListSize - 2, pattern,
                          kelsub::kAllEntries, &cutOff);
    kelsub::SortNames(state.soundingList, state.soundingCount);
    if (cutOff) {
      kelsub::TextScreen(console);
      ReportCutOff(
          console, cutOff,
          " ONLY THE FIRST " + std::to_string(kSoundingListSize - 2) + " FILES ARE LISTED ");
    }
    state.soundingList[static_cast<std::size_t>(++state.soundingCount)] = kChangeDrive;
    state.soundingList[static_cast<std::size_t>(++state.soundingCount)] = kDone;
    state.highlight = 1;
  }
  kelsub::TextScreen(console);
  kelsub::PrintCentred(console, 1, "  SELECT A SOUNDING  ");
  state.choice =
      kelsub::SelectFromList(console, state.picker, state.soundingList, state.soundingCount,
                             state.highlight, {}, state.soundingCount);
  state.refreshList = false;
  if (state.choice == kDone) return {Finish, "Finish"};
  if (state.choice == kChangeDrive) return {SelectDrive, "SelectDrive"};
  return {ContourDepthsOfSounding, "ContourDepthsOfSounding"};
}

}  // namespace mordax
