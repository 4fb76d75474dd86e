#pragma once

// Editing of the entered data by entry number: edit, delete, insert and append, below the table
// of all entries, until both lists have the same length.

#include "keltra/program.h"

namespace keltra {

/// C to continue (to the review, once the counts agree and the lists are not empty), E, D, I, A
/// for the prompts below, Esc to the MainMenu. Marks the sounding as typed.
Step EditMenu(Keltra& k);

/// Edits entries in place until an empty line.
Step EditEntryPrompt(Keltra& k);
/// Deletes entries until an empty line; the entries after one move up.
Step DeleteEntryPrompt(Keltra& k);
/// Inserts a value above an entry until an empty line; a full list refuses with a beep.
Step InsertPrompt(Keltra& k);
/// A appends a spacing, R a resistivity, Enter goes back; a full list refuses with a beep.
Step AppendMenu(Keltra& k);

inline constexpr Step kEditMenu{EditMenu, "EditMenu"};
inline constexpr Step kEditEntryPrompt{EditEntryPrompt, "EditEntryPrompt"};
inline constexpr Step kDeleteEntryPrompt{DeleteEntryPrompt, "DeleteEntryPrompt"};
inline constexpr Step kInsertPrompt{InsertPrompt, "InsertPrompt"};
inline constexpr Step kAppendMenu{AppendMenu, "AppendMenu"};

/// Beeps and shows " THERE IS NO SUCH NUMBER!. " on row 24 until a key.
void NoSuchNumber(platform::Console& console);

/// The entry number a typed line gives: its first character must be a digit 1 to 9; the value is
/// rounded to the nearest whole number (halves to even). Returns 0 when refused.
int EntryNumber(std::string_view line);

}  // namespace keltra
