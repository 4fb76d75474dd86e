#include "keltra/entry_screens.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "kelsub/console_routines.h"
#include "kelsub/sounding_file.h"
#include "keltra/detail/arithmetic.h"
#include "keltra/detail/ascii.h"
#include "keltra/detail/number_text.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/entry_table.h"
#include "keltra/entry_text.h"
#include "keltra/error_handler.h"
#include "keltra/saving.h"
#include "keltra/steps.h"

namespace keltra {

using kelsub::PrintAt;

namespace {

using keltra::kMaxPoints;
using keltra::PointArray;
using platform::Console;

constexpr int kFirstRow = 4;
constexpr int kLastRow = 18;
// A value typed after the 45th stands just below the last one, where it is refused.
constexpr int kOverflowRow = 19;
constexpr int kFieldWidth = 6;

/// How one list of values is laid out and which defaults it offers.
struct EntryList {
  PointArray* values = nullptr;
  std::array<int, 3> valueColumns{};
  /// Enter offers the previous value only when it passes this test.
  bool (*offersPrevious)(float) = nullptr;
  /// Prints the headers of a group (0, 1, 2) on row 2.
  std::function<void(int group)> groupStart;
  /// Called before point i (1..45) is asked, at its row, in its group.
  std::function<void(int point, int row, int group)> beforePoint;
  /// Called after point i has been accepted.
  std::function<void(int point)> accepted;
};

bool NotZero(float v) { return v != 0; }
bool Positive(float v) { return v > 0; }

/// Blanks the field at (row, column) in the colours in force: the 6 columns of a value, or the
/// whole of a longer typed line.
void BlankField(Console& c, int row, int column, std::size_t typed) {
  PrintAt(c, row, column, std::string(std::max<std::size_t>(kFieldWidth, typed), ' '));
}

/// Reads one list. Returns the number of values (the 0 typed after them ends the list), or -1 when
/// a negative value asks for the DataEntryMenu.
int EnterValues(Console& c, const EntryList& list) {
  int i = 1;
  int row = kFirstRow;
  int group = 0;
  if (list.groupStart) list.groupStart(group);
  for (;;) {
    const int column = list.valueColumns[group];
    if (i <= kMaxPoints && list.beforePoint) list.beforePoint(i, row, group);
    PrintAt(c, row, column - 4, keltra::FormatNumber(static_cast<float>(i)));
    std::string line = c.readLine(row, column);
    if (line.empty() && i <= kMaxPoints && list.offersPrevious((*list.values)[i]))
      line = keltra::FormatNumber((*list.values)[i]);
    c.locate(row, column);
    PrintInverse(c, line);
    const float value = TypedValue(line);
    if (value < 0) {
      if (i <= kMaxPoints) (*list.values)[i] = 0;
      return -1;
    }
    if (IsEndMark(line) && i > 1) return i - 1;
    // A 0 (first value, 0.0, text, nothing to repeat) and a value past the 45th are refused.
    if (value == 0 || i > kMaxPoints) {
      c.beep();
      BlankField(c, row, column, line.size());
      continue;
    }
    (*list.values)[i] = value;
    BlankField(c, row, column, line.size());
    c.locate(row, column);
    PrintInverse(c, keltra::FormatNumber(value));
    if (list.accepted) list.accepted(i);
    ++i;
    if (i > kMaxPoints) {
      row = kOverflowRow;
    } else if (row == kLastRow) {
      row = kFirstRow;
      ++group;
      if (list.groupStart) list.groupStart(group);
    } else {
      ++row;
    }
  }
}

void PrintInverseAt(Console& c, int row, int column, std::string_view text) {
  c.locate(row, column);
  PrintInverse(c, text);
}

/// Ends an entry: the table of all entries, then the EditMenu.
Step ToEditMenu(Keltra& k) {
  ShowEntryTable(k);
  return kEditMenu;
}

}  // namespace

void CountMismatchWarning(Console& c) {
  LowerRowsWarning(c, " Number of (a) is NOT EQUAL to number of APP.RHO!! ");
}

Step UnitsQuestion(Keltra& k) {
  Console& c = k.machine.console;
  for (;;) {
    c.clear();
    kelsub::PrintCentred(c, 12, " Electrode spacings: in Feet or Meters ? (F/M) ");
    const std::string key = kelsub::ReadLetterKey(c);
    if (key == "F" || key == "M") {
      c.print(key);
      k.state.units = key == "F" ? keltra::kFeetText : keltra::kMetresText;
      return kSoundingNumberPrompt;
    }
    c.beep();
  }
}

Step SoundingNumberPrompt(Keltra& k) {
  Console& c = k.machine.console;
  keltra::Sounding& s = k.sounding;
  kelsub::TextScreen(c);
  if (s.convertedToMetres) {
    s.convertedToMetres = false;
    k.state.units = keltra::kFeetText;
    for (int i = 1; i <= std::min<int>(s.pointCount, kMaxPoints); ++i)
      s.spacings[i] = keltra::FeetOf(s.spacings[i]);
  }
  kelsub::PrintCentred(c, 8, " ENTER SOUNDING ... ");
  PrintMenuLine(c, 12, 16, {{" Type Sounding "}, {" NUMBER ", true}, {" <ENTER>: "}});
  PrintAt(c, 14, 16, " (4 Digits and/or Characters max)");
  PrintAt(c, 16, 16, " * If no number type 0 <ENTER>. ");
  PrintAt(c, 18, 16, " * To return to MAIN MENU press <ENTER>.");
  PrintAt(c, 12, 48, " ");
  const std::string line = c.readLine(12, 49);
  if (line.empty()) return kMainMenu;
  if (IsEndMark(line)) {
    s.soundingNumber.clear();
  } else {
    s.soundingNumber = keltra::KeepLettersDigits(line);
    PrintAt(c, 14, 23, s.soundingNumber + std::string(13, ' '));
  }
  // A sounding without a number is titled by its survey area alone (with the blank that would
  // precede the number, so a number given before saving takes its place); it never keeps the
  // previous sounding's title.
  s.title = keltra::TitleAsHeld(k.state.surveyArea + " " + s.soundingNumber);
  return kDataEntryMenu;
}

Step DataEntryMenu(Keltra& k) {
  Console& c = k.machine.console;
  keltra::Sounding& s = k.sounding;
  kelsub::TextScreen(c);
  kelsub::PrintCentred(c, 4, " DATA ENTRY MENU ");
  s.kind = keltra::SoundingKind::kNone;
  PrintMenuLine(c, 11, 15,
                {{"1. Enter (a) and "}, {" FIELD ", true}, {" APPARENT RESISTIVITIES."}});
  PrintMenuLine(
      c, 13, 15,
      {{"2. Enter SMALLEST (a) and "}, {" DIGITIZED ", true}, {" APPARENT RESISTIVITIES."}});
  PrintMenuLine(c, 15, 15, {{"3. Return to "}, {" MAIN MENU. ", true}});
  const int choice = kelsub::ChooseNumber(c, 3);
  if (choice == 3) return kMainMenu;
  s.kind = choice == 1 ? keltra::SoundingKind::kField : keltra::SoundingKind::kDigitized;
  const Step entry = choice == 1 ? kFieldEntryScreen : kDigitizedEntryScreen;
  // A new sounding is typed from here on: no longer the one loaded from disk, if one was.
  k.state.soundingFiles.clear();
  k.state.loadedFromDisk = false;
  if (k.state.directoryName.empty()) return entry;

  s.fileName =
      kelsub::ComposeFileName(k.state.directoryName, s.soundingNumber, keltra::KindText(s.kind));
  PrintAt(c, 23, 16, "Please wait ...");
  // Only a missing file is the expected answer; any other failure goes to the error handler.
  const std::string path = kelsub::SoundingPath(k.state.drive, k.state.directoryName, s.fileName);
  const ProbeResult file = FileExists(k, path);
  if (file.resume) return *file.resume;
  if (file.found) {
    const kelsub::Answer answer = AskReplaceExisting(k, keltra::KindText(s.kind));
    if (answer == kelsub::Answer::kNo) return kSoundingNumberPrompt;
    if (answer == kelsub::Answer::kEsc) return kMainMenu;
  }
  k.state.soundingFiles = {SoundingFileKey(path)};
  return entry;
}

Step FieldEntryScreen(Keltra& k) {
  Console& c = k.machine.console;
  keltra::Sounding& s = k.sounding;
  c.setColours(platform::kWhite, platform::kBlue);
  c.clear();
  PrintInverseAt(c, 21, 22, " ENTER ALL DATA NOW ........ EDIT LATER! ");
  PrintInverseAt(c, 22, 22, " Type (a) values   &   press   <ENTER>. ");
  PrintInverseAt(c, 23, 22, " When done, type  0 &   press   <ENTER>. ");
  PrintInverseAt(c, 25, 22, " TO  RETURN  TO  MENU  TYPE  -1 <ENTER>. ");

  EntryList spacings;
  spacings.values = &s.spacings;
  spacings.valueColumns = {6, 30, 54};
  spacings.offersPrevious = NotZero;
  spacings.groupStart = [&c](int group) {
    if (group != 0) return;
    PrintAt(c, 2, 3, "#");
    c.locate(2, 5);
    kelsub::PrintHighlighted(c, " (a) ");
  };
  const int points = EnterValues(c, spacings);
  if (points < 0) return kDataEntryMenu;
  s.pointCount = static_cast<std::int16_t>(points);

  kelsub::ClearLowerRows(c);
  PrintInverseAt(c, 21, 22, " ENTER ALL DATA NOW ........ EDIT LATER! ");
  PrintInverseAt(c, 22, 22, " Type  APP. RESISTIVITY & press <ENTER>. ");
  PrintInverseAt(c, 23, 22, " When  done  type   0   & press <ENTER>. ");

  EntryList resistivities;
  resistivities.values = &s.resistivities;
  resistivities.valueColumns = {16, 40, 64};
  resistivities.offersPrevious = NotZero;
  resistivities.groupStart = [&c](int group) {
    const int column = 13 + 24 * group;
    PrintAt(c, 2, column, "# ");
    c.locate(2, column + 2);
    kelsub::PrintHighlighted(c, " APP.RHO ");
  };
  const int count = EnterValues(c, resistivities);
  if (count < 0) return kDataEntryMenu;
  s.resistivityCount = static_cast<std::int16_t>(count);
  if (s.resistivityCount != s.pointCount) CountMismatchWarning(c);
  return ToEditMenu(k);
}

Step DigitizedEntryScreen(Keltra& k) {
  Console& c = k.machine.console;
  keltra::Sounding& s = k.sounding;
  s.kind = keltra::SoundingKind::kDigitized;
  c.clear();
  PrintAt(c, 12, 12, " PLEASE TYPE SMALLEST DIGITIZED (a) <ENTER> ");
  c.locate(16, 20);
  kelsub::PrintHighlighted(c, " TO RETURN TO MENU PRESS <ENTER> ");
  for (;;) {
    const std::string line = c.readLine(12, 60);
    if (line.empty()) return kDataEntryMenu;
    const float smallest = TypedValue(line);
    // A spacing must be positive: 0 and negative values are refused alike.
    if (smallest > 0) {
      s.digitizedSpacings[1] = smallest;
      break;
    }
    c.beep();
    PrintAt(c, 12, 60, std::string(std::max<std::size_t>(kFieldWidth, line.size()), ' '));
  }

  c.setColours(platform::kWhite, platform::kRed);
  c.clear();
  PrintInverseAt(c, 21, 16, " ENTER ALL DATA NOW ................... EDIT LATER! ");
  PrintInverseAt(c, 22, 16, " INPUT DIGITIZED APP. RESISTIVITIES & PRESS <ENTER> ");
  PrintInverseAt(c, 23, 16, " WHEN  DONE,  TYPE  0  AND  PRESS ......... <ENTER> ");
  PrintInverseAt(c, 25, 16, " TO  RETURN  TO  MENU  TYPE  -1  AND PRESS  <ENTER> ");

  static constexpr std::array<int, 3> kSpacingColumns = {6, 30, 60};
  auto showSpacing = [&c, &s](int point, int row, int group) {
    const int column = kSpacingColumns[group];
    PrintAt(c, row, column - 4, keltra::FormatNumber(static_cast<float>(point)));
    PrintAt(c, row, column, keltra::FormatNumber(s.digitizedSpacings[point]));
  };
  EntryList list;
  list.values = &s.digitizedResistivities;
  list.valueColumns = {16, 40, 70};
  list.offersPrevious = Positive;
  list.groupStart = [&c](int group) {
    static constexpr std::array<int, 3> kSpacingHeader = {3, 28, 58};
    static constexpr std::array<int, 3> kResistivityHeader = {13, 38, 68};
    PrintAt(c, 2, kSpacingHeader[group], "#");
    PrintInverseAt(c, 2, kSpacingHeader[group] + 2, " (a) ");
    PrintAt(c, 2, kResistivityHeader[group], "# ");
    PrintInverse(c, " APP.RHO ");
  };
  list.beforePoint = showSpacing;
  list.accepted = [&s](int point) {
    if (point < kMaxPoints)
      s.digitizedSpacings[point + 1] = s.digitizedSpacings[point] * kDigitizingStep;
  };
  const int count = EnterValues(c, list);
  if (count < 0) {
    c.setColours(platform::kWhite, platform::kBlue);
    return kDataEntryMenu;
  }
  s.pointCount = s.resistivityCount = static_cast<std::int16_t>(count);
  keltra::PlotDigitizedCurve(s);
  return ToEditMenu(k);
}

}  // namespace keltra
