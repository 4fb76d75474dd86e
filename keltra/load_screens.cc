#include "keltra/load_screens.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "kelsub/console_routines.h"
#include "kelsub/file_picker.h"
#include "kelsub/sounding_file.h"
#include "keltra/detail/ascii.h"
#include "keltra/detail/number_text.h"
#include "keltra/detail/sounding_names.h"
#include "keltra/engine_error.h"
#include "keltra/entry_text.h"
#include "keltra/error_handler.h"
#include "keltra/plots.h"
#include "keltra/saving.h"
#include "keltra/steps.h"
#include "keltra/survey_area.h"
#include "platform/error.h"

namespace keltra {

using kelsub::PrintAt;

namespace {

using platform::Console;

/// Tells the operator that the listing holds only part of the directory.
void ListCutOffNotice(Console& c, int listed) {
  c.beep();
  c.clear();
  kelsub::PrintCentred(
      c, 12, " TOO MANY FILES: ONLY THE FIRST " + std::to_string(listed) + " ARE LISTED. ");
  kelsub::PressAnyKey(c);
}

/// Reads the chosen file into the current sounding. The points go to temporary arrays first, so a
/// file that cannot be read leaves the sounding as it was. Returns false, leaving it so, when the
/// file holds no points, or a number in it lies beyond the single-precision range (the reader
/// gives an infinity, which no plot or interpretation can take and no sounding of this program
/// holds).
bool ReadChosenSounding(Keltra& k) {
  keltra::Sounding& s = k.sounding;
  const std::string path = kelsub::SoundingPath(k.state.drive, k.state.directoryName, s.fileName);
  const bool digitized = s.kind == keltra::SoundingKind::kDigitized;
  keltra::PointArray spacings = digitized ? s.digitizedSpacings : s.spacings;
  keltra::PointArray resistivities = digitized ? s.digitizedResistivities : s.resistivities;
  const keltra::SoundingFileHeader header =
      kelsub::ReadSoundingFile(k.machine.files, path, spacings, resistivities);
  if (header.pointCount == 0) return false;  // nothing to plot: the scales would divide by zero
  for (int i = 1; i <= header.pointCount; ++i)
    if (!std::isfinite(spacings[i]) || !std::isfinite(resistivities[i])) return false;
  if (digitized) {
    s.digitizedSpacings = spacings;
    s.digitizedResistivities = resistivities;
  }
  for (int i = 1; i <= header.pointCount; ++i) {
    s.spacings[i] = spacings[i];
    s.resistivities[i] = resistivities[i];
  }
  s.title = header.title;
  k.state.units = header.unit;
  s.pointCount = s.resistivityCount = header.pointCount;
  k.state.loadedFromDisk = true;
  k.state.typedIn = false;
  k.state.soundingFiles = {SoundingFileKey(path)};
  return true;
}

/// The title of the area's file `name`, or "" for a file that cannot be read as a sounding.
std::string TitleOfFile(Keltra& k, const std::string& name) {
  keltra::PointArray a{}, rho{};
  try {
    return kelsub::ReadSoundingFile(
               k.files(), kelsub::SoundingPath(k.state.drive, k.state.directoryName, name), a, rho)
        .title;
  } catch (const platform::MachineError&) {
    return {};
  } catch (const keltra::EngineError&) {
    return {};
  }
}

enum class KindAnswer { kChosen, kEsc };

KindAnswer AskKind(Console& c, keltra::Sounding& s) {
  PrintAt(c, 20, 10, std::string(60, ' '));
  for (;;) {
    PrintAt(c, 20, 10, " Type of sounding:  FIELD or DIGITIZED ? (F/D/<Esc>) ");
    const std::string key = kelsub::ReadLetterKey(c);
    if (key == platform::key::kEsc) return KindAnswer::kEsc;
    if (key == "F" || key == "D") {
      s.kind = key == "F" ? keltra::SoundingKind::kField : keltra::SoundingKind::kDigitized;
      return KindAnswer::kChosen;
    }
    c.beep();
  }
}

}  // namespace

void BuildFileListing(Keltra& k) {
  LoadingState& l = k.loading;
  const std::string directory = k.state.drive + "\\" + k.state.directoryName + "\\";
  constexpr int kNames = LoadingState::kListCapacity - 1;  // room is kept for "EXIT"
  bool fldCut = false;
  bool dgtCut = false;
  const std::int16_t nF = kelsub::ListFiles(k.machine.files, l.fileList, kNames,
                                            directory + "*.FLD", kelsub::kAllEntries, &fldCut);
  kelsub::SortNames(l.fileList, nF);
  const std::int16_t dgtRoom =
      static_cast<std::int16_t>(std::min(LoadingState::kDgtCapacity, kNames - nF));
  const std::int16_t nD = kelsub::ListFiles(k.machine.files, l.dgtNames, dgtRoom,
                                            directory + "*.DGT", kelsub::kAllEntries, &dgtCut);
  kelsub::SortNames(l.dgtNames, nD);
  for (int i = 1; i <= nD; ++i) l.fileList[nF + i] = l.dgtNames[i];
  l.fileList[nF + nD + 1] = "EXIT";
  l.entryCount = static_cast<std::int16_t>(nF + nD + 1);
  l.listCutOff = fldCut || dgtCut;
  l.listPosition = 1;
  k.loading.listingLoaded = true;
}

Step LoadAreaQuestion(Keltra& k) {
  Console& c = k.machine.console;
  ProgramState& st = k.state;
  kelsub::TextScreen(c);
  if (st.drive.empty()) {
    c.beep();
    c.clear();
    PrintAt(c, 10, 10, " You did not select a Drive to load data from !!!");
    kelsub::PressAnyKey(c);
    return kDiskDriveMenu;
  }
  k.loading.listingLoaded = false;
  kelsub::PrintCentred(c, 8, " LOAD FILE ... ");
  PrintAt(c, 15, 16, "* You may use SPACES in name of survey area.");
  PrintAt(c, 17, 16, "* To return to MAIN MENU press <ENTER>");
  const SurveyAreaAnswer answer = AskSurveyArea(c, 12, 20);
  if (answer.kind == SurveyAreaAnswer::Kind::kNone) return kMainMenu;
  if (answer.kind == SurveyAreaAnswer::Kind::kNoLettersOrDigits) return kLoadAreaQuestion;
  st.surveyArea = answer.area;
  st.directoryName = answer.directoryName;
  if (answer.kind == SurveyAreaAnswer::Kind::kReservedName) return kLoadAreaQuestion;
  // The directory is tested by changing to it, as the survey area's is, so the check never
  // creates or removes anything (and works on a write-protected disk). Only a missing directory
  // is the expected answer; a drive that is not ready and the like go to the error handler.
  const ProbeResult check = DirectoryExists(k, st.drive + "\\" + st.directoryName);
  if (check.resume) return *check.resume;
  if (check.found) return kLoadNumberQuestion;
  c.beep();
  PrintAt(c, 20, 16, "Above directory not found !!                    ");
  kelsub::PressAnyKey(c);
  return kLoadAreaQuestion;
}

Step LoadNumberQuestion(Keltra& k) {
  Console& c = k.machine.console;
  ProgramState& st = k.state;
  keltra::Sounding& s = k.sounding;
  LoadingState& l = k.loading;
  kelsub::TextScreen(c);
  if (st.drive.empty() || st.directoryName.empty()) {
    c.beep();
    c.clear();
    PrintAt(c, 10, 10, " Can't LOAD, you did not select a Drive and/or a Directory !!");
    kelsub::PressAnyKey(c);
    return kMainMenu;
  }
  kelsub::PrintCentred(c, 8, " LOAD FILE ..... ");
  PrintAt(c, 15, 16, "* To see file names type FILE.");
  PrintAt(c, 16, 16, "* To return to MAIN MENU press <ENTER>.");
  PrintMenuLine(c, 12, 16, {{" Type Sounding "}, {" NUMBER ", true}, {" <ENTER>: "}});
  const std::string line = c.readLine(12, c.column());
  if (line.empty()) return kMainMenu;
  s.soundingNumber = keltra::KeepLettersDigits(line);

  if (s.soundingNumber.substr(0, 4) == "FILE") {
    c.clear();
    if (!l.listingLoaded) {
      kelsub::PrintCentred(c, 12, " LOADING DISK DIRECTORY: .... PLEASE WAIT. ");
      BuildFileListing(k);
      if (l.listCutOff) ListCutOffNotice(c, l.entryCount - 1);
    }
    c.clear();
    kelsub::PrintCentred(c, 1, " SELECT A FILE OR SELECT EXIT TO RETURN ");
    l.listPosition = std::clamp<std::int16_t>(l.listPosition, 1, l.entryCount);
    // The title tells apart two soundings whose numbers share a name (12345 and 12346 are both
    // NORT1234).
    const std::string chosen = kelsub::SelectFromList(
        c, l.picker, l.fileList, l.entryCount, l.listPosition, [&](const std::string& name) {
          return name == "EXIT" ? std::string() : " " + TitleOfFile(k, name);
        });
    if (chosen == "EXIT") return kLoadAreaQuestion;
    s.fileName = chosen;
    s.kind =
        keltra::KindOfExtension(chosen.size() >= 3 ? chosen.substr(chosen.size() - 3) : chosen);
    s.soundingNumber = keltra::SoundingNumberOfFile(chosen, st.directoryName);
  } else {
    if (AskKind(c, s) == KindAnswer::kEsc) return kMainMenu;
    s.fileName =
        kelsub::ComposeFileName(st.directoryName, s.soundingNumber, keltra::KindText(s.kind));
  }

  bool read = false;
  try {
    read = ReadChosenSounding(k);
  } catch (const platform::MachineError& e) {
    // A file that ends inside a point, or is far larger than any sounding, is not a sounding
    // file: say so, and let another be chosen.
    if (e.code() != platform::errc::kInputPastEnd && e.code() != platform::errc::kFileTooLarge)
      throw;
  }
  if (!read) {
    c.beep();
    kelsub::TextScreen(c);
    PrintAt(c, 10, 16, s.fileName + " can't be read as a sounding file !!");
    kelsub::PressAnyKey(c);
    return kLoadNumberQuestion;
  }
  PlotFieldCurve(k);
  kelsub::ClearRow(c, 1);
  PrintAt(c, 1, 15, " Is this the sounding you want ? (Y/N)");
  c.printLine();
  const kelsub::Answer answer = kelsub::AskYesNo(c);
  if (answer == kelsub::Answer::kYes) return kCurveReviewWithoutPlot;
  return kLoadNumberQuestion;
}

}  // namespace keltra
