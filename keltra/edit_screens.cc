/*
 * Lets the user change, remove, insert and append values in the sounding's two lists, spacings and
 * apparent resistivities. EditMenu only picks the next step; each prompt step changes the lists in
 * place, redraws the table and asks again until an empty answer leads back to the menu. The
 * prompts that take an entry number use the numbering of the table: spacings first, then
 * resistivities carrying on from the last spacing. Each change touches one list, so the two
 * lengths may differ for a while, and EditMenu checks them before it lets the curve go on to the
 * review.
 */
#include "keltra/edit_screens.h"

#include <string>

#include "kelsub/console_routines.h"
#include "keltra/detail/number_text.h"
#include "keltra/entry_screens.h"
#include "keltra/entry_table.h"
#include "keltra/entry_text.h"
#include "keltra/steps.h"

namespace keltra {

using kelsub::PrintAt;

namespace {

using keltra::kMaxPoints;
using keltra::PointArray;
using platform::Console;

void PrintCyan(Console& c, std::string_view text) {
  PrintIn(c, text, platform::kCyan, platform::kBlue);
}

/// Removes element `at` of values[1..count]; the elements after it move up by one.
void RemoveAt(PointArray& values, std::int16_t& count, int at) {
  // Needs 1 <= at <= count. With count 5 and at 2, elements 3 to 5 are copied to 2 to 4 and count
  // becomes 4; the old element 5 stays in the array beyond the count.
  for (int i = at; i < count; ++i) values[i] = values[i + 1];
  --count;
}

/// Puts `value` in at element `at` of values[1..count]; the elements from `at` on move down.
void InsertAt(PointArray& values, std::int16_t& count, int at, float value) {
  ++count;
  // Runs from the end backwards, since going forwards would copy one value over all the later
  // ones. Inserting 15 at 2 into 10, 20, 30 gives 10, 15, 20, 30. The caller must have checked
  // that count is below kMaxPoints.
  for (int i = count; i > at; --i) values[i] = values[i - 1];
  values[at] = value;
}

enum class ValueAnswer { kValue, kEmpty };

/// Reads a value to insert or append at (row, column) until it is accepted: its first character a
/// digit 1 to 9 and its value greater than 0. Refusals beep and blank the field.
ValueAnswer ReadNewValue(Console& c, int row, int column, float& value) {
  for (;;) {
    const std::string line = c.readLine(row, column);
    if (line.empty()) return ValueAnswer::kEmpty;
    value = TypedValue(line);
    // 12.5 passes, while 0.5 and .5 are refused for their first character. `value` has been
    // overwritten even by a refused line, so callers use it only after kValue.
    if (StartsWithNonZeroDigit(line) && value > 0) return ValueAnswer::kValue;
    c.beep();
    PrintAt(c, row, column, std::string(line.size(), ' '));
  }
}

enum class EntryOperation { kEdit, kDelete };

/// The EDIT and DELETE prompts.
Step EntryNumberPrompt(Keltra& k, EntryOperation what) {
  Console& c = k.machine.console;
  keltra::Sounding& s = k.sounding;
  const bool edit = what == EntryOperation::kEdit;
  const std::string_view operation = edit ? " EDIT " : " DELETE ";
  // The answer field moves with the length of the operation word: column 58 for EDIT, 60 for
  // DELETE.
  const int numberColumn = 30 + 22 + static_cast<int>(operation.size());
  for (;;) {
    kelsub::ClearLowerRows(c);
    c.locate(21, 18);
    PrintCyan(c, " TYPE ENTRY NUMBER TO ");
    kelsub::PrintHighlighted(c, operation);
    PrintCyan(c, " <ENTER> ");
    PrintAt(c, 22, 18, " If NO CHANGE ........ press <ENTER>");
    c.setColours(platform::kCyan, platform::kBlue);
    const std::string line = c.readLine(21, numberColumn);
    c.setColours(platform::kWhite, platform::kBlue);
    if (line.empty()) {
      ShowEntryTable(k);
      return kEditMenu;
    }
    const int entry = EntryNumber(line);
    if (entry == 0) {
      c.beep();
      continue;
    }
    if (entry > s.pointCount + s.resistivityCount) {
      NoSuchNumber(c);
      ShowEntryTable(k);
      continue;
    }
    const bool spacing = entry <= s.pointCount;
    PointArray& values = spacing ? s.spacings : s.resistivities;
    // With 12 spacings, entry 12 is the last spacing and entry 15 is resistivity 3. The check
    // above keeps this index within the chosen list. Deleting a spacing lowers the number of every
    // later entry, so the table is redrawn before the next number is asked.
    const int i = spacing ? entry : entry - s.pointCount;
    if (edit) {
      const ScreenPosition at = EntryPosition(entry, s.pointCount);
      c.setColours(platform::kBlack, platform::kWhite);
      const std::string typed = c.readLine(at.row, at.column);
      c.setColours(platform::kWhite, platform::kBlue);
      if (!typed.empty()) {
        const float value = TypedValue(typed);
        if (value > 0) {
          values[i] = value;
        } else {
          c.beep();  // the old value stays
        }
      }
    } else {
      RemoveAt(values, spacing ? s.pointCount : s.resistivityCount, i);
    }
    ShowEntryTable(k);
  }
}

/// Shown when C would carry empty lists into the review.
void EmptyListsWarning(Console& c) {
  LowerRowsWarning(c, " NO DATA LEFT TO CONTINUE WITH: APPEND (a) AND APP.RHO. ");
}

void ShowEditMenu(Console& c) {
  kelsub::ClearLowerRows(c);
  PrintMenuLine(c, 21, 11,
                {{"Press: "},
                 {" C ", true},
                 {" to Continue, "},
                 {" E ", true},
                 {" to Edit,   "},
                 {" D ", true},
                 {" to Delete, "}});
  PrintMenuLine(c, 23, 18,
                {{" I ", true},
                 {" to Insert,   "},
                 {" A ", true},
                 {" to Append, "},
                 {" <Esc> ", true},
                 {" to Main Menu. "}});
}

}  // namespace

int EntryNumber(std::string_view line) {
  if (!StartsWithNonZeroDigit(line)) return 0;
  // By the rounding to even, 2.5 gives entry 2 and 3.5 gives entry 4. A result that is not
  // positive becomes 0, so callers have a single refusal value to test.
  const int number = keltra::RoundToInteger(TypedValue(line));
  return number > 0 ? number : 0;
}

void NoSuchNumber(Console& c) { LowerRowsWarning(c, " THERE IS NO SUCH NUMBER!. "); }

Step EditMenu(Keltra& k) {
  Console& c = k.machine.console;
  keltra::Sounding& s = k.sounding;
  for (;;) {
    // Set on every pass, even if nothing is then changed; Review offers to save the sounding when
    // it finds this flag and a drive and directory are set.
    k.state.typedIn = true;
    ShowEditMenu(c);
    for (;;) {
      const std::string key = kelsub::ReadLetterKey(c);
      if (key == "E") return kEditEntryPrompt;
      if (key == "D") return kDeleteEntryPrompt;
      if (key == "I") return kInsertPrompt;
      if (key == "A") return kAppendMenu;
      if (key == platform::key::kEsc) return kMainMenu;
      if (key == "C") break;
      c.beep();
    }
    // Lists of unequal length are refused here and not at each change, because a point can only be
    // added or removed as two separate edits. Both refusals restart the outer loop, which draws
    // the menu again.
    if (s.resistivityCount != s.pointCount) {
      CountMismatchWarning(c);
      continue;
    }
    // The counts are equal by now, so this one test covers both lists.
    if (s.pointCount == 0) {
      EmptyListsWarning(c);
      continue;
    }
    // The editor works on the plotted arrays. For a digitized sounding the edits must reach the
    // digitized arrays too, because the conversion to metres starts from the digitized spacings
    // and copies them over the plotted ones.
    if (s.kind == keltra::SoundingKind::kDigitized) keltra::TakePlottedCurveAsDigitized(s);
    return kCurveReview;
  }
}

Step EditEntryPrompt(Keltra& k) { return EntryNumberPrompt(k, EntryOperation::kEdit); }

Step DeleteEntryPrompt(Keltra& k) { return EntryNumberPrompt(k, EntryOperation::kDelete); }

Step InsertPrompt(Keltra& k) {
  Console& c = k.machine.console;
  keltra::Sounding& s = k.sounding;
  for (;;) {
    kelsub::ClearLowerRows(c);
    c.locate(21, 6);
    PrintCyan(c, "Type entry number ");
    PrintIn(c, " ABOVE WHICH ", platform::kBlue, platform::kCyan);
    PrintIn(c, " you wish to ", platform::kCyan, platform::kBlue);
    PrintInverse(c, " INSERT ");
    PrintCyan(c, " & press <ENTER>  ");
    PrintAt(c, 22, 22, "IF NO CHANGE ...... press <ENTER>  ");
    const std::string line = c.readLine(21, 75);
    if (line.empty()) return kEditMenu;
    const int entry = EntryNumber(line);
    if (entry == 0) {
      c.beep();
      continue;
    }
    const bool spacing = entry <= s.pointCount;
    // The entry must already exist, so nothing can be inserted after the end of a list: with 12
    // spacings, entry 13 means above the first resistivity. Adding at the end, or to an empty
    // list, is left to AppendMenu.
    if (!spacing && entry > s.pointCount + s.resistivityCount) {
      NoSuchNumber(c);
      ShowEntryTable(k);
      continue;
    }
    // A full list takes no more: refused before a value is typed for nothing.
    if ((spacing ? s.pointCount : s.resistivityCount) >= kMaxPoints) {
      c.beep();
      continue;
    }
    PrintAt(c, 23, 1, std::string(79, ' '));
    c.locate(23, spacing ? 21 : 22);
    kelsub::PrintHighlighted(c, spacing ? " TYPE VALUE OF (a) TO BE INSERTED "
                                        : " TYPE VALUE OF APP.RHO TO BE INSERTED ");
    c.print(spacing ? "    " : " ");
    float value = 0;
    // The field starts wherever the cursor stands after the prompt and its blanks, so a change to
    // that text moves the field too.
    if (ReadNewValue(c, 23, c.column(), value) == ValueAnswer::kEmpty) return kEditMenu;
    if (spacing) {
      InsertAt(s.spacings, s.pointCount, entry, value);
    } else {
      InsertAt(s.resistivities, s.resistivityCount, entry - s.pointCount, value);
    }
    ShowEntryTable(k);
  }
}

Step AppendMenu(Keltra& k) {
  Console& c = k.machine.console;
  keltra::Sounding& s = k.sounding;
  for (;;) {
    kelsub::ClearLowerRows(c);
    PrintMenuLine(c, 21, 8,
                  {{" Press "},
                   {"  A  ", true},
                   {" to append "},
                   {" (a) ", true},
                   {" , or press "},
                   {"  R  ", true},
                   {" to append "},
                   {" APP.RHO ", true}});
    PrintAt(c, 23, 22, " If NO CHANGE  ......  Press <ENTER> ");
    const std::string key = kelsub::ReadLetterKey(c);
    if (key == platform::key::kEnter) return kEditMenu;
    const bool spacing = key == "A";
    // Past the first test the key is A or R, so `spacing` picks the right count. A full list
    // refuses its own letter only: with 45 spacings and 44 resistivities, R is still accepted.
    if ((!spacing && key != "R") || (spacing ? s.pointCount : s.resistivityCount) >= kMaxPoints) {
      c.beep();
      continue;
    }
    kelsub::ClearLowerRows(c);
    PrintAt(c, 23, 22, " If NO CHANGE  ......  Press <ENTER> ");
    c.locate(22, 18);
    kelsub::PrintHighlighted(c, spacing ? "Type  VALUE OF (a)  to be added <ENTER>"
                                        : " Type  VALUE OF APP.RHO  to be added <ENTER>");
    c.print("  ");
    float value = 0;
    // A resistivity must be greater than 0 as well: a 0 would fail every plot and interpretation.
    if (ReadNewValue(c, 22, c.column(), value) == ValueAnswer::kEmpty) return kEditMenu;
    if (spacing) {
      // Element 0 is unused, so the count is raised first: with 12 values the new one goes into
      // element 13.
      s.spacings[++s.pointCount] = value;
    } else {
      s.resistivities[++s.resistivityCount] = value;
    }
    ShowEntryTable(k);
  }
}

}  // namespace keltra
