#include "keltra/entry_screens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "keltra/detail/number_text.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/steps.h"
#include "support/keltra_run.h"

namespace keltra {
namespace {

using platform::kBlack;
using platform::kBlue;
using platform::kCyan;
using platform::kRed;
using platform::kWhite;

bool Inverse(const platform::Cell& cell) { return cell.fg == kBlack && cell.bg == kWhite; }

class EntryTest : public ::testing::Test {
 protected:
  /// A survey area chosen on drive C, with its directory made.
  void ChooseSurveyArea(const std::string& area, const std::string& directory) {
    run.state().drive = "C:";
    run.state().surveyArea = area;
    run.state().directoryName = directory;
    run.machine.files().makeDirectory("C:\\" + directory);
  }
  void PutFile(const std::string& directory, const std::string& name) {
    platform::ScriptedMachine::writeHostFile(run.machine.driveDirectory('C') / directory / name,
                                             "X\r\nFEET\r\n");
  }
  keltra::Sounding& sounding() { return run.keltra.sounding; }
  std::string text(int row, int column, int length) {
    return run.machine.text(row, column, length);
  }
  const platform::Cell& cell(int row, int column) { return run.machine.cell(row, column); }

  KeltraRun run;
};

TEST_F(EntryTest, UnitsQuestionTakesOnlyFOrM) {
  struct Case {
    const char* keys;
    const char* units;
    int beeps;
  };
  const Case cases[] = {{"f", "FEET", 0}, {"M", "METERS", 0}, {"x\r1m", "METERS", 3}};
  for (const Case& c : cases) {
    KeltraRun r;
    r.machine.keys(c.keys);
    EXPECT_EQ(r.runFrom(kUnitsQuestion), "SoundingNumberPrompt") << c.keys;
    EXPECT_EQ(r.state().units, c.units) << c.keys;
    EXPECT_EQ(r.machine.beeps(), c.beeps) << c.keys;
  }
  KeltraRun r;
  r.machine.keys("q");
  EXPECT_EQ(r.runFrom(kUnitsQuestion), "UnitsQuestion");
  EXPECT_EQ(r.machine.text(12, 16, 47), " Electrode spacings: in Feet or Meters ? (F/M) ");
  EXPECT_TRUE(Inverse(r.machine.cell(12, 17)));
}

TEST_F(EntryTest, SoundingNumberPromptLayout) {
  run.machine.keys("12");
  EXPECT_EQ(run.runFrom(kSoundingNumberPrompt), "SoundingNumberPrompt");
  EXPECT_EQ(text(8, 30, 20), " ENTER SOUNDING ... ");
  EXPECT_EQ(text(12, 16, 33), " Type Sounding  NUMBER  <ENTER>: ");
  EXPECT_TRUE(Inverse(cell(12, 32)));
  EXPECT_EQ(text(12, 49, 2), "12");  // typed after the blank at column 48
  EXPECT_EQ(text(14, 16, 33), " (4 Digits and/or Characters max)");
  EXPECT_EQ(text(16, 16, 32), " * If no number type 0 <ENTER>. ");
  EXPECT_EQ(text(18, 16, 40), " * To return to MAIN MENU press <ENTER>.");
}

TEST_F(EntryTest, SoundingNumberBuildsTheTitleAndTheFileName) {
  struct Case {
    const char* typed;
    const char* number;
    const char* title;
    const char* file;
  };
  const Case cases[] = {
      {"12-B", "12B", "LAKE SIDE 2 12B", "LAKESIDE 12B"},
      {"a12b7", "A12B7", "LAKE SIDE 2 A12B7", ""},
      {"0", "", "LAKE SIDE 2 ", ""},  // no number: the survey area alone, never the old title
  };
  for (const Case& c : cases) {
    KeltraRun r;
    r.state().surveyArea = "LAKE SIDE 2";
    r.keltra.sounding.title = "OLD TITLE 9";
    r.machine.line(c.typed);
    EXPECT_EQ(r.runFrom(kSoundingNumberPrompt), "DataEntryMenu") << c.typed;
    EXPECT_EQ(r.keltra.sounding.soundingNumber, c.number);
    EXPECT_EQ(r.keltra.sounding.title, c.title);
  }
  run.machine.line("");
  EXPECT_EQ(run.runFrom(kSoundingNumberPrompt), "MainMenu");
}

TEST_F(EntryTest, ConvertedPreviousSoundingIsOfferedBackInFeet) {
  keltra::Sounding& s = sounding();
  s.convertedToMetres = true;
  s.pointCount = 2;
  s.spacings[1] = 5 * 0.3048f;
  s.spacings[2] = 10 * 0.3048f;
  s.spacings[3] = 7;             // beyond the points: untouched
  run.state().units = "METERS";  // the answer given at the UnitsQuestion is replaced
  run.machine.line("3");
  EXPECT_EQ(run.runFrom(kSoundingNumberPrompt), "DataEntryMenu");
  EXPECT_EQ(run.state().units, "FEET");
  EXPECT_FALSE(s.convertedToMetres);
  EXPECT_EQ(keltra::FormatNumber(s.spacings[1]), " 5 ");
  EXPECT_EQ(keltra::FormatNumber(s.spacings[2]), " 10 ");
  EXPECT_EQ(s.spacings[3], 7);
}

TEST_F(EntryTest, DataEntryMenuWithoutADirectoryGoesStraightToEntry) {
  sounding().fileName = "KEEP.FLD";
  run.machine.keys("0942");
  EXPECT_EQ(run.runFrom(kDataEntryMenu), "DigitizedEntryScreen");
  EXPECT_EQ(run.machine.beeps(), 3);
  EXPECT_EQ(keltra::KindText(sounding().kind), "DGT");
  EXPECT_EQ(sounding().fileName, "KEEP.FLD");

  KeltraRun r;
  r.machine.keys("3");
  EXPECT_EQ(r.runFrom(kDataEntryMenu), "MainMenu");
  EXPECT_EQ(keltra::KindText(r.keltra.sounding.kind), "");
}

TEST_F(EntryTest, DataEntryMenuLayout) {
  EXPECT_EQ(run.runFrom(kDataEntryMenu), "DataEntryMenu");
  EXPECT_EQ(text(4, 32, 17), " DATA ENTRY MENU ");
  EXPECT_EQ(text(11, 15, 48), "1. Enter (a) and  FIELD  APPARENT RESISTIVITIES.");
  EXPECT_EQ(text(13, 15, 61), "2. Enter SMALLEST (a) and  DIGITIZED  APPARENT RESISTIVITIES.");
  EXPECT_EQ(text(15, 15, 25), "3. Return to  MAIN MENU. ");
  EXPECT_TRUE(Inverse(cell(11, 33)));
  EXPECT_TRUE(Inverse(cell(15, 30)));
}

TEST_F(EntryTest, MissingFileGoesToEntryWithTheComposedName) {
  ChooseSurveyArea("NORTH VALLEY", "NORTHVAL");
  sounding().soundingNumber = "A12B7";
  run.machine.keys("1");
  EXPECT_EQ(run.runFrom(kDataEntryMenu), "FieldEntryScreen");
  EXPECT_EQ(sounding().fileName, "NORTA12B.FLD");
  EXPECT_EQ(run.machine.beeps(), 0);
}

TEST_F(EntryTest, ExistingFileAsksWhetherToReplaceIt) {
  struct Case {
    const char* answer;
    const char* next;
  };
  const Case cases[] = {
      {"Y", "DigitizedEntryScreen"}, {"N", "SoundingNumberPrompt"}, {"\x1b", "MainMenu"}};
  for (const Case& c : cases) {
    KeltraRun r;
    r.state().drive = "C:";
    r.state().directoryName = "NORTHVAL";
    r.machine.files().makeDirectory("C:\\NORTHVAL");
    platform::ScriptedMachine::writeHostFile(
        r.machine.driveDirectory('C') / "NORTHVAL" / "NORT12B.DGT", "X\r\nFEET\r\n");
    r.keltra.sounding.soundingNumber = "12B";
    r.machine.keys("2");
    EXPECT_EQ(r.runFrom(kDataEntryMenu), "DataEntryMenu");
    EXPECT_EQ(r.machine.beeps(), 1);
    EXPECT_EQ(r.machine.text(10, 12, 10), "File for: ");
    EXPECT_EQ(r.machine.text(12, 12, 36), " NORTHVAL 12B (DGT) already Exists! ");
    EXPECT_TRUE(Inverse(r.machine.cell(12, 12)));
    EXPECT_EQ(r.machine.text(14, 12, 39), "Do you wish to replace it ? (Y/N/<Esc>)");
    r.machine.keys(c.answer);
    EXPECT_EQ(r.runFrom(kDataEntryMenu), "DataEntryMenu");  // asked again from the start
    r.machine.keys("2").keys(c.answer);
    EXPECT_EQ(r.runFrom(kDataEntryMenu), c.next) << c.answer;
  }
}

TEST_F(EntryTest, DriveNotReadyDuringTheExistenceCheckGoesToTheHandler) {
  run.machine.addDrive('A', "floppy", false);
  run.state().drive = "A:";
  run.state().directoryName = "NORTHVAL";
  run.machine.keys("1");
  EXPECT_EQ(run.runFrom(kDataEntryMenu), "DataEntryMenu");  // the handler's PressAnyKey
  EXPECT_EQ(text(16, 21, 52), "Drive (A:) NOT READY, Door Open or No Disk in Drive!");
  run.machine.keys("1").keys(" ");
  EXPECT_EQ(run.runFrom(kDataEntryMenu), "DiskDriveMenu");
}

TEST_F(EntryTest, FieldSoundingTypedToTheEditMenu) {
  run.machine.line("5").line("10").line("20.0").line("0");
  run.machine.line("12.5").line("98").line("64.3").line("0");
  EXPECT_EQ(run.runFrom(kFieldEntryScreen), "EditMenu");
  const keltra::Sounding& s = sounding();
  EXPECT_EQ(s.pointCount, 3);
  EXPECT_EQ(s.resistivityCount, 3);
  EXPECT_EQ(s.spacings[3], 20);
  EXPECT_EQ(s.resistivities[3], 64.3f);
  EXPECT_EQ(run.machine.beeps(), 0);
  // The entry table is showing below the edit menu's prompt.
  EXPECT_EQ(text(6, 2, 8), " 3   20 ");
  EXPECT_EQ(text(6, 14, 10), " 6   64.3 ");
}

TEST_F(EntryTest, FieldSpacingsScreenShowsTheValueAsStored) {
  run.machine.line("5.0").keys("1");
  EXPECT_EQ(run.runFrom(kFieldEntryScreen), "FieldEntryScreen");
  EXPECT_EQ(text(2, 3, 7), "#  (a) ");
  EXPECT_TRUE(Inverse(cell(2, 5)));
  EXPECT_EQ(text(4, 2, 10), " 1   5    ");
  EXPECT_TRUE(Inverse(cell(4, 6)));
  EXPECT_TRUE(Inverse(cell(4, 8)));
  EXPECT_EQ(cell(4, 9).bg, kBlue);  // the typed "5.0" is blanked, the stored 5 is shown
  EXPECT_EQ(text(5, 2, 5), " 2  1");
  EXPECT_EQ(text(21, 22, 41), " ENTER ALL DATA NOW ........ EDIT LATER! ");
  EXPECT_EQ(text(22, 22, 40), " Type (a) values   &   press   <ENTER>. ");
  EXPECT_EQ(text(23, 22, 41), " When done, type  0 &   press   <ENTER>. ");
  EXPECT_EQ(text(25, 22, 41), " TO  RETURN  TO  MENU  TYPE  -1 <ENTER>. ");
  EXPECT_TRUE(Inverse(cell(21, 22)));
  EXPECT_TRUE(Inverse(cell(25, 62)));
  EXPECT_EQ(cell(20, 22).bg, kBlue);
}

TEST_F(EntryTest, ZeroThatDoesNotEndTheListBeeps) {
  // "0" as the first value, 0.0, text, and Enter with nothing to repeat are all refused.
  run.machine.line("0").line("0.0").line("abc").line("").line("7").line("0");
  run.machine.keys("9");
  EXPECT_EQ(run.runFrom(kFieldEntryScreen), "FieldEntryScreen");
  EXPECT_EQ(run.machine.beeps(), 4);
  EXPECT_EQ(sounding().pointCount, 1);
  EXPECT_EQ(sounding().spacings[1], 7);
  // Now at the resistivities, which have their own headers and prompts.
  EXPECT_EQ(text(2, 13, 11), "#  APP.RHO ");
  EXPECT_EQ(text(22, 22, 41), " Type  APP. RESISTIVITY & press <ENTER>. ");
  EXPECT_EQ(text(23, 22, 41), " When  done  type   0   & press <ENTER>. ");
  EXPECT_EQ(text(25, 22, 10), std::string(10, ' '));
  EXPECT_EQ(text(4, 6, 3), " 7 ");  // the spacings stay on the screen
  EXPECT_EQ(text(4, 12, 5), " 1  9");
}

// A pasted row of values, or a number with a comma or blank among its digits, is not one number:
// each beeps and is asked again, so nothing is stored that was not typed as one value. One value a
// line pastes as before, and an exponent stays part of its number.
TEST_F(EntryTest, ALineThatIsNotOneNumberIsAskedAgain) {
  const char* refused[] = {"10\t20", "1 2 3 5 8", "2,5", "12abc", "3e", "- 5", "1.2.3"};
  for (const char* line : refused) run.machine.line(line);
  run.machine.line(" 3e1 ").line("2.5").line("+8").line("0");
  run.machine.line("7").line("1D2").line("40").line("0");
  EXPECT_EQ(run.runFrom(kFieldEntryScreen), "EditMenu");
  EXPECT_EQ(run.machine.beeps(), static_cast<int>(std::size(refused)));
  const keltra::Sounding& s = sounding();
  ASSERT_EQ(s.pointCount, 3);
  EXPECT_EQ(s.spacings[1], 30);
  EXPECT_EQ(s.spacings[2], 2.5f);
  EXPECT_EQ(s.spacings[3], 8);
  EXPECT_EQ(s.resistivities[2], 100);

  // The editor's value and entry number take the same rule: the old value stays.
  run.machine.keys("E").line("2").line("4 5").line("").keys("I").line("1,2").line("");
  EXPECT_EQ(run.runFrom(kEditMenu), "EditMenu");
  EXPECT_EQ(s.spacings[2], 2.5f);
  EXPECT_EQ(s.pointCount, 3);
  EXPECT_EQ(run.machine.beeps(), static_cast<int>(std::size(refused)) + 2);
}

TEST_F(EntryTest, NegativeValueReturnsToTheDataEntryMenu) {
  keltra::Sounding& s = sounding();
  s.pointCount = 4;
  s.spacings[2] = 10;
  s.resistivities[1] = 30;
  run.machine.line("5").line("-5");
  EXPECT_EQ(run.runFrom(kFieldEntryScreen), "DataEntryMenu");
  EXPECT_EQ(s.spacings[1], 5);
  EXPECT_EQ(s.spacings[2], 0);
  EXPECT_EQ(s.pointCount, 4);

  KeltraRun r;
  r.machine.line("5").line("0").line("-1");
  EXPECT_EQ(r.runFrom(kFieldEntryScreen), "DataEntryMenu");
  EXPECT_EQ(r.keltra.sounding.resistivities[1], 0);
}

TEST_F(EntryTest, EnterRepeatsThePreviousSounding) {
  keltra::Sounding& s = sounding();
  s.spacings[1] = 5, s.spacings[2] = 0.5f, s.spacings[3] = 20;
  s.resistivities[1] = 100, s.resistivities[2] = 80;
  run.machine.line("").line("").line("").line("0").line("").line("").line("0");
  EXPECT_EQ(run.runFrom(kFieldEntryScreen), "FieldEntryScreen");  // waiting on the mismatch warning
  EXPECT_EQ(s.pointCount, 3);
  EXPECT_EQ(s.resistivityCount, 2);
  EXPECT_EQ(s.spacings[2], 0.5f);
  EXPECT_EQ(text(24, 14, 51), " Number of (a) is NOT EQUAL to number of APP.RHO!! ");
  EXPECT_EQ(run.machine.beeps(), 1);
}

/// Types `count` values 1, 2, 3, ... then nothing more.
void TypeValues(platform::ScriptedMachine& m, int count) {
  for (int i = 1; i <= count; ++i) m.line(std::to_string(i));
}

TEST_F(EntryTest, SixteenthAndThirtyFirstPointsOpenTheNextGroups) {
  TypeValues(run.machine, 31);
  run.machine.line("0");
  TypeValues(run.machine, 16);
  run.machine.keys("7");
  EXPECT_EQ(run.runFrom(kFieldEntryScreen), "FieldEntryScreen");
  EXPECT_EQ(text(18, 2, 7), " 15  15");
  EXPECT_EQ(text(4, 26, 8), " 16  16 ");
  EXPECT_EQ(text(4, 50, 8), " 31  31 ");
  EXPECT_EQ(text(2, 27, 5), "     ");  // the spacings have one header only
  // Resistivity group 2 has its header; point 17 is being typed at row 5 column 40.
  EXPECT_EQ(text(2, 37, 11), "#  APP.RHO ");
  EXPECT_EQ(text(4, 36, 8), " 16  16 ");
  EXPECT_EQ(text(5, 36, 5), " 17 7");
}

TEST_F(EntryTest, FortySixthValueIsRefused) {
  TypeValues(run.machine, 45);
  run.machine.line("46").line("0");
  TypeValues(run.machine, 45);
  run.machine.line("9");
  EXPECT_EQ(run.runFrom(kFieldEntryScreen), "FieldEntryScreen");
  EXPECT_EQ(sounding().pointCount, 45);
  EXPECT_EQ(run.machine.beeps(), 2);
  EXPECT_EQ(text(18, 50, 8), " 45  45 ");
  EXPECT_EQ(text(19, 60, 10), " 46       ");  // asked just below the last, refused
  EXPECT_EQ(sounding().resistivities[45], 45);
  run.machine.line("0");
  EXPECT_EQ(run.runFrom(kFieldEntryScreen), "FieldEntryScreen");  // started afresh
}

TEST_F(EntryTest, DigitizedSmallestSpacingMustBePositive) {
  run.machine.line("0").line("-2").line("x").keys("1");
  EXPECT_EQ(run.runFrom(kDigitizedEntryScreen), "DigitizedEntryScreen");
  EXPECT_EQ(run.machine.beeps(), 3);
  EXPECT_EQ(text(12, 12, 44), " PLEASE TYPE SMALLEST DIGITIZED (a) <ENTER> ");
  EXPECT_EQ(text(16, 20, 33), " TO RETURN TO MENU PRESS <ENTER> ");
  EXPECT_TRUE(Inverse(cell(16, 20)));
  EXPECT_EQ(text(12, 60, 2), "1 ");

  KeltraRun r;
  r.machine.line("");
  EXPECT_EQ(r.runFrom(kDigitizedEntryScreen), "DataEntryMenu");
}

TEST_F(EntryTest, DigitizedSoundingOnTheRedScreen) {
  run.machine.line("2").line("100").line("50.0").keys("3");
  EXPECT_EQ(run.runFrom(kDigitizedEntryScreen), "DigitizedEntryScreen");
  EXPECT_EQ(cell(10, 40).bg, kRed);
  EXPECT_EQ(cell(10, 40).fg, kWhite);
  EXPECT_EQ(text(2, 3, 7), "#  (a) ");
  EXPECT_EQ(text(2, 13, 11), "#  APP.RHO ");
  EXPECT_TRUE(Inverse(cell(2, 16)));
  EXPECT_EQ(cell(2, 24).bg, kRed);
  EXPECT_EQ(text(4, 2, 8), " 1   2  ");
  EXPECT_EQ(text(5, 6, 6), " 2.667");  // the point number at column 12 covers the rest
  EXPECT_EQ(text(5, 16, 4), " 50 ");
  EXPECT_TRUE(Inverse(cell(5, 17)));
  EXPECT_EQ(cell(5, 20).bg, kRed);  // blanked in the red screen's colours
  EXPECT_EQ(text(6, 12, 5), " 3  3");
  EXPECT_EQ(text(21, 16, 52), " ENTER ALL DATA NOW ................... EDIT LATER! ");
  EXPECT_EQ(text(25, 16, 52), " TO  RETURN  TO  MENU  TYPE  -1  AND PRESS  <ENTER> ");
  EXPECT_TRUE(Inverse(cell(25, 16)));
}

TEST_F(EntryTest, DigitizedSoundingEndsWithBothArraysFilled) {
  keltra::Sounding& s = sounding();
  s.digitizedResistivities[2] = 40;  // offered again by Enter
  run.machine.line(".5").line("100").line("").line("0");
  EXPECT_EQ(run.runFrom(kDigitizedEntryScreen), "EditMenu");
  EXPECT_EQ(keltra::KindText(s.kind), "DGT");
  EXPECT_EQ(s.pointCount, 2);
  EXPECT_EQ(s.resistivityCount, 2);
  EXPECT_EQ(s.digitizedSpacings[2], 0.5f * kDigitizingStep);
  EXPECT_EQ(s.spacings[2], s.digitizedSpacings[2]);
  EXPECT_EQ(s.resistivities[2], 40);
  EXPECT_EQ(cell(10, 40).bg, kBlue);  // the entry table is back on the normal screen
}

TEST_F(EntryTest, DigitizedGroupsShowTheirSpacings) {
  run.machine.line("1");
  TypeValues(run.machine, 31);
  run.machine.keys("5");
  EXPECT_EQ(run.runFrom(kDigitizedEntryScreen), "DigitizedEntryScreen");
  float a = 1;
  for (int i = 2; i <= 16; ++i) a = a * kDigitizingStep;
  EXPECT_EQ(text(2, 28, 7), "#  (a) ");
  EXPECT_EQ(text(2, 38, 11), "#  APP.RHO ");
  EXPECT_EQ(text(2, 58, 7), "#  (a) ");
  EXPECT_EQ(text(2, 68, 11), "#  APP.RHO ");
  EXPECT_EQ(text(4, 26, 4), " 16 ");
  EXPECT_EQ(text(4, 30, 6), keltra::FormatNumber(a).substr(0, 6));
  EXPECT_EQ(text(4, 66, 4), " 31 ");
  EXPECT_EQ(text(5, 66, 5), " 32 5");
  EXPECT_EQ(sounding().digitizedSpacings[16], a);
}

TEST(CountMismatchWarning, ShowsItsMessageOnRow24) {
  platform::ScriptedMachine m;
  m.keys("x");
  CountMismatchWarning(m.console());
  EXPECT_EQ(m.beeps(), 1);
  EXPECT_EQ(m.row(24), std::string(80, ' '));  // cleared again after the key
  EXPECT_EQ(m.keysLeft(), 0u);
}

}  // namespace
}  // namespace keltra
