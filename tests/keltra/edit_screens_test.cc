/*
 * Works through the editing of a typed sounding: the entry table, the menu below it and the
 * prompts to edit, delete, insert and append. Spacings and resistivities share one run of entry
 * numbers, with the resistivities numbered on from the last spacing, so a change in the number of
 * spacings moves each resistivity's number. Keys are queued first and runFrom then gives the
 * screen that is waiting when they run out. A value typed without Enter leaves its prompt on the
 * screen, which is how the layouts are checked.
 */
#include "keltra/edit_screens.h"

#include <gtest/gtest.h>

#include <string>

#include "keltra/entry_table.h"
#include "support/keltra_run.h"

namespace keltra {
namespace {

using platform::kBlack;
using platform::kBlue;
using platform::kCyan;
using platform::kWhite;

/// A typed field sounding of 20 points: spacing i is i, resistivity i is 100 + i.
class EditTest : public ::testing::Test {
 protected:
  EditTest() { Prepare(run, 20); }
  // The values follow from the index, so a test can tell which entry has moved where after a
  // deletion or insertion. The table is shown at the end because the menus and prompts use the
  // rows below it and leave it standing.
  static void Prepare(KeltraRun& r, int points) {
    keltra::Sounding& s = r.keltra.sounding;
    s.kind = keltra::SoundingKind::kField;
    s.pointCount = s.resistivityCount = static_cast<std::int16_t>(points);
    for (int i = 1; i <= points; ++i) {
      s.spacings[i] = static_cast<float>(i);
      s.resistivities[i] = 100.0f + static_cast<float>(i);
    }
    ShowEntryTable(r.keltra);
  }
  keltra::Sounding& s() { return run.keltra.sounding; }
  std::string text(int row, int column, int length) {
    return run.machine.text(row, column, length);
  }
  const platform::Cell& cell(int row, int column) { return run.machine.cell(row, column); }

  KeltraRun run;
};

TEST(EntryNumber, FirstCharacterADigitOneToNineThenRounded) {
  struct Case {
    // A first character of 1 to 9 is required before rounding, so "0.6" gives 0 although it would
    // round to 1. Halves round to the even number: 2.5 gives 2 and 3.5 gives 4.
    const char* line;
    int number;
  };
  // A line that is not one number as a whole ("9x", "1 2") names no entry.
  const Case cases[] = {{"1", 1}, {"1.4", 1}, {"2.5", 2}, {"3.5", 4}, {"9x", 0}, {"1 2", 0},
                        {"0", 0}, {".5", 0},  {"0.6", 0}, {" 3", 0},  {"a", 0},  {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(EntryNumber(c.line), c.number) << c.line;
}

TEST(EntryTable, NumbersInCyanValuesHighlighted) {
  KeltraRun r;
  keltra::Sounding& s = r.keltra.sounding;
  s.pointCount = 31;
  s.resistivityCount = 16;
  for (int i = 1; i <= 31; ++i) s.spacings[i] = static_cast<float>(i), s.resistivities[i] = 0.5f;
  // Returns the number of entries, 31 + 16 = 47. A column of the table holds 15 of them, so
  // spacings 16 and 31 start new columns on row 4, and resistivity 1 is entry 32.
  EXPECT_EQ(ShowEntryTable(r.keltra), 47);
  EXPECT_EQ(r.machine.text(2, 3, 7), "#  (a) ");
  EXPECT_EQ(r.machine.text(2, 16, 11), "#  APP.RHO ");
  EXPECT_EQ(r.machine.text(4, 2, 7), " 1   1 ");
  EXPECT_EQ(r.machine.text(4, 28, 8), " 16  16 ");
  EXPECT_EQ(r.machine.text(4, 54, 8), " 31  31 ");
  EXPECT_EQ(r.machine.text(4, 14, 8), " 32  .5 ");
  EXPECT_EQ(r.machine.text(4, 39, 8), " 47  .5 ");
  EXPECT_EQ(r.machine.cell(4, 15).fg, kCyan);
  EXPECT_EQ(r.machine.cell(4, 15).bg, kBlue);
  EXPECT_EQ(r.machine.cell(4, 19).bg, kWhite);
  EXPECT_EQ(r.machine.text(5, 39, 4), "    ");  // only 16 resistivities

  struct Position {
    int entry, row, column;
  };
  const Position positions[] = {{1, 4, 7},    {15, 18, 7}, {16, 4, 33}, {31, 4, 59},
                                {45, 18, 59}, {46, 4, 19}, {61, 4, 44}, {76, 4, 69}};
  for (const Position& p : positions) {
    // The second argument is the number of spacings. With 45 of them, entry 46 is resistivity 1
    // and goes to the top of the first resistivity column, while entry 45 is the last spacing, on
    // row 18 of the third spacing column.
    const ScreenPosition at = EntryPosition(p.entry, 45);
    EXPECT_EQ(at.row, p.row) << p.entry;
    EXPECT_EQ(at.column, p.column) << p.entry;
  }
}

TEST_F(EditTest, MenuLayoutAndItsKeys) {
  // Neither key belongs to the menu, so each one beeps and the menu keeps waiting.
  run.machine.keys("x5");
  EXPECT_EQ(run.runFrom(kEditMenu), "EditMenu");
  EXPECT_EQ(run.machine.beeps(), 2);
  // Prepare doesn't set this flag; passing through the edit menu does, and the review relies on it
  // to offer the save.
  EXPECT_TRUE(run.state().typedIn);
  EXPECT_EQ(text(21, 11, 54), "Press:  C  to Continue,  E  to Edit,    D  to Delete, ");
  EXPECT_EQ(text(23, 18, 54), " I  to Insert,    A  to Append,  <Esc>  to Main Menu. ");
  EXPECT_EQ(cell(21, 18).bg, kWhite);
  EXPECT_EQ(cell(23, 50).bg, kWhite);
  EXPECT_EQ(text(4, 2, 7), " 1   1 ");  // the table stays above the menu

  struct Case {
    const char* key;
    const char* next;
  };
  const Case cases[] = {{"e", "EditEntryPrompt"}, {"D", "DeleteEntryPrompt"}, {"I", "InsertPrompt"},
                        {"A", "AppendMenu"},      {"\x1b", "MainMenu"},       {"C", "CurveReview"}};
  for (const Case& c : cases) {
    KeltraRun r;
    Prepare(r, 3);
    r.machine.keys(c.key);
    EXPECT_EQ(r.runFrom(kEditMenu), c.next) << c.key;
  }
}

TEST_F(EditTest, ContinueNeedsEqualListsThatAreNotEmpty) {
  // One resistivity fewer than there are spacings, so the lists can't be paired and C stays in the
  // menu with a warning.
  s().resistivityCount = 19;
  run.machine.keys("C");
  EXPECT_EQ(run.runFrom(kEditMenu), "EditMenu");
  EXPECT_EQ(text(24, 14, 51), " Number of (a) is NOT EQUAL to number of APP.RHO!! ");

  KeltraRun r;
  // Two empty lists are equal in length, so they need a refusal of their own.
  Prepare(r, 0);
  r.machine.keys("C");
  EXPECT_EQ(r.runFrom(kEditMenu), "EditMenu");
  EXPECT_EQ(r.machine.beeps(), 1);
  EXPECT_NE(r.machine.row(24).find("NO DATA LEFT"), std::string::npos);
  r.machine.keys("x");
  EXPECT_EQ(r.runFrom(kEditMenu), "EditMenu");  // the menu again, not the review
  EXPECT_EQ(r.machine.row(24), std::string(80, ' '));
}

TEST_F(EditTest, ContinueCopiesADigitizedSoundingBack) {
  s().kind = keltra::SoundingKind::kDigitized;
  // Editing works on the plain arrays even for a digitized sounding. C has to copy them into the
  // digitized ones, or the change would be lost there.
  s().spacings[2] = 7.5f;
  run.machine.keys("C");
  EXPECT_EQ(run.runFrom(kEditMenu), "CurveReview");
  EXPECT_EQ(s().digitizedSpacings[2], 7.5f);
  EXPECT_EQ(s().digitizedResistivities[20], 120);
}

TEST_F(EditTest, EditPromptLayout) {
  // No Enter follows, so the prompt is still reading its line and the digit shows where the number
  // is typed.
  run.machine.keys("2");
  EXPECT_EQ(run.runFrom(kEditEntryPrompt), "EditEntryPrompt");
  EXPECT_EQ(text(21, 18, 37), " TYPE ENTRY NUMBER TO  EDIT  <ENTER> ");
  EXPECT_EQ(cell(21, 18).fg, kCyan);
  EXPECT_EQ(cell(21, 41).bg, kWhite);
  EXPECT_EQ(cell(21, 48).fg, kCyan);
  EXPECT_EQ(text(22, 18, 36), " If NO CHANGE ........ press <ENTER>");
  EXPECT_EQ(cell(22, 20).fg, kWhite);
  EXPECT_EQ(text(21, 58, 1), "2");
  EXPECT_EQ(cell(21, 58).fg, kCyan);

  KeltraRun r;
  Prepare(r, 20);
  r.machine.keys("3");
  EXPECT_EQ(r.runFrom(kDeleteEntryPrompt), "DeleteEntryPrompt");
  EXPECT_EQ(r.machine.text(21, 18, 39), " TYPE ENTRY NUMBER TO  DELETE  <ENTER> ");
  // "DELETE" is two letters longer than "EDIT", which moves the input from column 58 to 60.
  EXPECT_EQ(r.machine.text(21, 60, 1), "3");
}

TEST_F(EditTest, EditInPlace) {
  // Spacing 2 becomes 2.5; Enter keeps spacing 3; 0 and -3 beep and keep resistivity 1 (entry 21).
  run.machine.line("2").line("2.5").line("3").line("").line("21").line("0").line("21").line("-3");
  // Entry 22 is resistivity 2, as there are 20 spacings. The 7 has no Enter after it, so the field
  // is seen while it is being typed over and the value is not yet stored.
  run.machine.line("22").keys("7");
  EXPECT_EQ(run.runFrom(kEditEntryPrompt), "EditEntryPrompt");
  EXPECT_EQ(s().spacings[2], 2.5f);
  EXPECT_EQ(s().spacings[3], 3);
  EXPECT_EQ(s().resistivities[1], 101);
  EXPECT_EQ(run.machine.beeps(), 2);
  // Resistivity 2 is typed over at its place, in black on white.
  EXPECT_EQ(text(5, 19, 1), "7");
  EXPECT_EQ(cell(5, 19).fg, kBlack);
  EXPECT_EQ(cell(5, 19).bg, kWhite);
  EXPECT_EQ(text(5, 6, 5), " 2.5 ");
}

TEST_F(EditTest, RefusedAndUnknownEntryNumbers) {
  // The first two fail the rule for the first character. 41 is one past the 20 + 20 entries of the
  // table and gets the message as well.
  run.machine.line("0").line(".5").line("41");
  EXPECT_EQ(run.runFrom(kEditEntryPrompt), "EditEntryPrompt");
  EXPECT_EQ(run.machine.beeps(), 3);
  EXPECT_EQ(text(24, 26, 27), " THERE IS NO SUCH NUMBER!. ");
  // The x dismisses the message, and the empty line then leaves for the menu.
  run.machine.line("41").keys("x").line("");
  EXPECT_EQ(run.runFrom(kEditEntryPrompt), "EditMenu");
}

TEST_F(EditTest, DeletingASpacingRenumbersTheResistivities) {
  // Removing spacing 3 closes the gap, so index 3 holds 4 and index 19 holds 20. The resistivities
  // stay as they are, but the first of them is now entry 19 + 1 = 20.
  run.machine.line("3").line("");
  EXPECT_EQ(run.runFrom(kDeleteEntryPrompt), "EditMenu");
  EXPECT_EQ(s().pointCount, 19);
  EXPECT_EQ(s().spacings[3], 4);
  EXPECT_EQ(s().spacings[19], 20);
  EXPECT_EQ(s().resistivityCount, 20);
  EXPECT_EQ(text(4, 14, 9), " 20  101 ");  // resistivity 1 is entry 20 now
  run.machine.keys("C");
  EXPECT_EQ(run.runFrom(kEditMenu), "EditMenu");  // warned: the lists differ

  KeltraRun r;
  Prepare(r, 2);
  // Entry 4 is resistivity 2. The next two deletions of entry 1 take both spacings, after which
  // entry 1 is the remaining resistivity, so the third one empties the table.
  r.machine.line("4").line("1").line("1").line("1").line("");
  EXPECT_EQ(r.runFrom(kDeleteEntryPrompt), "EditMenu");
  EXPECT_EQ(r.keltra.sounding.pointCount, 0);
  EXPECT_EQ(r.keltra.sounding.resistivityCount, 0);
  EXPECT_EQ(r.machine.row(4), std::string(80, ' '));  // an empty table: headers only
  EXPECT_EQ(r.machine.text(2, 3, 7), "#  (a) ");
}

TEST_F(EditTest, InsertPromptLayout) {
  run.machine.keys("1");
  EXPECT_EQ(run.runFrom(kInsertPrompt), "InsertPrompt");
  // The number is read at column 75, over the prompt's last blank.
  EXPECT_EQ(text(21, 6, 69),
            "Type entry number  ABOVE WHICH  you wish to  INSERT  & press <ENTER> ");
  EXPECT_EQ(cell(21, 6).fg, kCyan);
  EXPECT_EQ(cell(21, 25).fg, kBlue);
  EXPECT_EQ(cell(21, 25).bg, kCyan);
  EXPECT_EQ(cell(21, 50).bg, kWhite);
  EXPECT_EQ(cell(21, 60).fg, kCyan);
  EXPECT_EQ(text(22, 22, 35), "IF NO CHANGE ...... press <ENTER>  ");
  EXPECT_EQ(text(21, 75, 1), "1");

  // Entry 1 is a spacing, so the second prompt asks for a value of (a). The 4 is left without
  // Enter to keep that prompt on the screen.
  run.machine.line("1").keys("4");
  EXPECT_EQ(run.runFrom(kInsertPrompt), "InsertPrompt");
  EXPECT_EQ(text(23, 21, 39), " TYPE VALUE OF (a) TO BE INSERTED     4");
  EXPECT_EQ(cell(23, 21).bg, kWhite);
}

TEST_F(EditTest, InsertAboveAnEntry) {
  // Above spacing 1, above the last spacing (now 21), above resistivity 1 (entry 23 by then).
  run.machine.line("1").line(".5").line("0").line("x").line("7");
  run.machine.line("21").line("19.5");
  // There are 22 spacings by now, which makes resistivity 1 entry 23. The lists end up with 22 and
  // 21 values, as an insertion lengthens just one of them.
  run.machine.line("23").line("150").line("");
  EXPECT_EQ(run.runFrom(kInsertPrompt), "EditMenu");
  EXPECT_EQ(run.machine.beeps(), 3);  // .5, 0 and x are refused
  EXPECT_EQ(s().pointCount, 22);
  EXPECT_EQ(s().spacings[1], 7);
  EXPECT_EQ(s().spacings[2], 1);
  EXPECT_EQ(s().spacings[21], 19.5f);
  EXPECT_EQ(s().spacings[22], 20);
  EXPECT_EQ(s().resistivityCount, 21);
  EXPECT_EQ(s().resistivities[1], 150);
  EXPECT_EQ(s().resistivities[2], 101);
  EXPECT_EQ(s().resistivities[21], 120);
}

TEST_F(EditTest, InsertRefusals) {
  // The x is used up by the message for 41, so it is not read as an entry number and doesn't beep.
  run.machine.line("41").keys("x").line("0").line("");
  EXPECT_EQ(run.runFrom(kInsertPrompt), "EditMenu");
  EXPECT_EQ(run.machine.beeps(), 2);  // NoSuchNumber, then the 0

  KeltraRun r;
  Prepare(r, 45);
  // Entry 3 is a spacing and 46 the first resistivity. With 45 values in each list both are
  // refused before a value is asked for, so the next line is read as an entry number again.
  r.machine.line("3").line("46").line("");
  EXPECT_EQ(r.runFrom(kInsertPrompt), "EditMenu");
  EXPECT_EQ(r.machine.beeps(), 2);  // both lists are full
  EXPECT_EQ(r.keltra.sounding.pointCount, 45);
  EXPECT_EQ(r.keltra.sounding.resistivityCount, 45);
}

TEST_F(EditTest, AppendMenuLayout) {
  EXPECT_EQ(run.runFrom(kAppendMenu), "AppendMenu");
  EXPECT_EQ(text(21, 8, 65), " Press   A   to append  (a)  , or press   R   to append  APP.RHO ");
  EXPECT_EQ(cell(21, 15).bg, kWhite);
  EXPECT_EQ(cell(21, 64).bg, kWhite);
  EXPECT_EQ(text(23, 22, 37), " If NO CHANGE  ......  Press <ENTER> ");
  // R replaces the menu with the prompt for a value, so the menu's text on row 21 has to be
  // cleared.
  run.machine.keys("R");
  EXPECT_EQ(run.runFrom(kAppendMenu), "AppendMenu");
  EXPECT_EQ(text(22, 18, 46), " Type  VALUE OF APP.RHO  to be added <ENTER>  ");
  EXPECT_EQ(cell(22, 18).bg, kWhite);
  EXPECT_EQ(text(21, 8, 7), std::string(7, ' '));
}

TEST_F(EditTest, AppendToTheLists) {
  // Esc beeps here like any unknown key and doesn't leave the menu. After a value is accepted the
  // menu is back, so R can follow directly; 1E-60 is too small for a float and becomes 0.
  run.machine.keys("?\x1b")
      .keys("A")
      .line("0.5")
      .line("25")
      .keys("R")
      .line("1E-60")
      .line(".5")
      .line("125");
  run.machine.key("\r");
  EXPECT_EQ(run.runFrom(kAppendMenu), "EditMenu");
  EXPECT_EQ(run.machine.beeps(), 5);  // ?, Esc, 0.5, 1E-60 (a resistivity of 0), .5
  EXPECT_EQ(s().pointCount, 21);
  EXPECT_EQ(s().spacings[21], 25);
  EXPECT_EQ(s().resistivityCount, 21);
  EXPECT_EQ(s().resistivities[21], 125);
  EXPECT_EQ(text(4, 14, 9), " 22  101 ");  // the resistivities' entry numbers moved up

  KeltraRun r;
  Prepare(r, 45);
  // With 45 values in each list, A and R just beep and stay in the menu. If A asked for a value,
  // the R would be typed into it and the second beep would not come from the menu.
  r.machine.keys("AR").key("\r");
  EXPECT_EQ(r.runFrom(kAppendMenu), "EditMenu");
  EXPECT_EQ(r.machine.beeps(), 2);  // full lists take no more
}

}  // namespace
}  // namespace keltra
